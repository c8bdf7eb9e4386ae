-- wrk: every page of the web interface in turn (frame pages, their form
-- pages, the table fragments), each answer checked to be one whole rendering.
-- PAGES (blank-separated names) and ORIGIN come from the environment.
local paths = {}
for page in string.gmatch(os.getenv("PAGES") or "", "%S+") do
  table.insert(paths, "/" .. page .. ".html")
  table.insert(paths, "/" .. page .. "_main.html")
  if page == "trustedca_list" then
    table.insert(paths, "/sim/webform?show=trustedca_list")
  else
    table.insert(paths, "/cgi-bin/" .. page)
  end
end
local threads = {}
-- Per thread, read by done() through thread:get, so global.
at, bad = 0, 0

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  at = math.random(#paths)
end

function request()
  at = at % #paths + 1
  return wrk.format("GET", paths[at])
end

-- One rendering: 200, ends with the closing tag (blanks after it aside),
-- holds exactly one.
function response(status, headers, body)
  local _, closings = string.gsub(body, "</html>", "")
  if status ~= 200 or closings ~= 1 or not string.find(body, "</html>%s*$") then
    bad = bad + 1
  end
end

function done(summary, latency, requests)
  local broken = 0
  for _, t in ipairs(threads) do
    broken = broken + t:get("bad")
  end
  io.write(string.format("reads: %d requests, %d errors, %d not a whole rendering\n",
    summary.requests, summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.status + summary.errors.timeout, broken))
  for _, p in ipairs({50, 90, 99, 99.9}) do
    io.write(string.format("reads: p%s %.1f ms\n", p, latency:percentile(p) / 1000))
  end
  io.write(string.format("reads: max %.1f ms\n", latency.max / 1000))
end
