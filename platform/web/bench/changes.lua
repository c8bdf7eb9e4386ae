-- wrk: deletes and moves of firewall rules and deletes of services through
-- the form glue, as the frame pages' forms send them, indices drawn from 0 to
-- SPAN - 1 (past the counters too), at most LIMIT requests per connection.
-- ORIGIN, RULE_TOKEN, SERVICE_TOKEN, SPAN and LIMIT come from the environment.
local origin = os.getenv("ORIGIN")
local rule_token = os.getenv("RULE_TOKEN")
local service_token = os.getenv("SERVICE_TOKEN")
local span = tonumber(os.getenv("SPAN") or "40")
local limit = tonumber(os.getenv("LIMIT") or "100")
local threads = {}
-- Per thread, read by done() through thread:get, so global.
sent, refused = 0, 0

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
end

function request()
  local kind = math.random(3)
  local body
  local i, j = math.random(span) - 1, math.random(span) - 1
  if kind == 1 then
    body = "page=fwrule_list&FirewallRuleIndexFlag=" .. i .. "&FirewallActionFlag=1&FirewallRuleFlag=1&token=" .. rule_token
  elseif kind == 2 then
    body = "page=fwrule_list&FirewallRuleIndexFlag=" .. i .. "&FirewallActionFlag=3&MoveTo=" .. j .. "&token=" .. rule_token
  else
    body = "page=fwservice_list&FirewallServiceIndex=" .. i .. "&FirewallServiceAction=1&token=" .. service_token
  end
  sent = sent + 1
  return wrk.format("POST", "/sim/webform", {
    ["Content-Type"] = "application/x-www-form-urlencoded",
    ["Origin"] = origin,
  }, body)
end

function response(status, headers, body)
  if status ~= 303 then
    refused = refused + 1
  end
  if sent >= limit then
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local wrong = 0
  for _, t in ipairs(threads) do
    wrong = wrong + t:get("refused")
  end
  io.write(string.format("changes: %d requests, %d errors, %d not carried out (303)\n",
    summary.requests, summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.status + summary.errors.timeout, wrong))
  for _, p in ipairs({50, 90, 99, 99.9}) do
    io.write(string.format("changes: p%s %.1f ms\n", p, latency:percentile(p) / 1000))
  end
  io.write(string.format("changes: max %.1f ms\n", latency.max / 1000))
end
