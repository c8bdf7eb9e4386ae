// Level-1 codec speed on configuration text (the 64 KiB reference vector and
// two gateway configurations) and on 64 KiB of random bytes: both encoder
// tiers and the decoder, against LZ4 (the baseline, benchmark only) and a
// plain copy of the same bytes, measured in the same run.
#include "flashlib.h"
#include "../test/testdata.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Codec values arrive as the second benchmark argument and index the name table in label, so their
// order must stay fast, optimal, lz4.
enum Codec { kFast, kOptimal, kLz4 };

// Input kinds arrive as the first benchmark argument; kInputs sizes the name table and bounds
// every DenseRange, so a new kind goes before it with a name and a branch in input.
enum Input { kRomfile, kRandom, kGatewayFull, kGatewayHome, kInputs };

std::vector<char> input(int kind)
{
    const std::filesystem::path configs = testdata::vectors_dir().parent_path() / "configs";
    // Every kind not named here, which is kRandom, gets 65536 random bytes with seed 1; load takes
    // an empty result as a missing file.
    testdata::Bytes bytes = kind == kRomfile       ? testdata::read_file(testdata::vectors_dir() / "romfile_65536.in")
                            : kind == kGatewayFull ? testdata::read_file(configs / "gateway_full.cfg")
                            : kind == kGatewayHome ? testdata::read_file(configs / "gateway_home.cfg")
                                                   : testdata::random_bytes(65536, 1);
    return std::vector<char>(bytes.begin(), bytes.end());
}

const char *input_name(int kind)
{
    static const char *const names[kInputs] = {"config text", "random", "gateway_full.cfg", "gateway_home.cfg"};
    return names[kind];
}

std::string label(int kind, int codec)
{
    static const char *const codecs[3] = {"fast", "optimal", "lz4"};
    return std::string(input_name(kind)) + ", " + codecs[codec];
}

// Returns the packed length. The fastlz calls get no output limit, so out must already be large
// enough, which out_area provides for all three codecs.
int compress(int codec, const std::vector<char> &in, std::vector<char> &out)
{
    switch (codec) {
    case kFast:
        return fastlz_compress(in.data(), int(in.size()), out.data());
    case kOptimal:
        return fastlz_compress_optimal(in.data(), int(in.size()), out.data());
    default:
        return LZ4_compress_default(in.data(), out.data(), int(in.size()), int(out.size()));
    }
}

// n is the packed length from compress; both decoders are bounded by out's size and return the
// count of bytes decoded.
int decompress(int codec, const std::vector<char> &packed, int n, std::vector<char> &out)
{
    if (codec == kLz4)
        return LZ4_decompress_safe(packed.data(), out.data(), n, int(out.size()));
    return fastlz_decompress(packed.data(), n, out.data(), int(out.size()));
}

bool load(benchmark::State &state, std::vector<char> &in)
{
    in = input(int(state.range(0)));
    if (in.empty()) {
        state.SkipWithError("reference vectors or configurations missing");
        return false;
    }
    return true;
}

// LZ4's worst-case bound plus n / 32 + 1 bytes, so one buffer fits every codec; for 65536 input
// bytes the extra is 2049 bytes.
std::vector<char> out_area(size_t n)
{
    return std::vector<char>(size_t(LZ4_compressBound(int(n))) + n / 32 + 1);
}

void BM_Copy(benchmark::State &state)
{
    std::vector<char> in = input(int(state.range(0)));
    std::vector<char> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory stops the copy from being dropped as a store nobody reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.SetLabel(input_name(int(state.range(0))));
}

void BM_Compress(benchmark::State &state)
{
    std::vector<char> in;
    if (!load(state, in))
        return;
    const int codec = int(state.range(1));
    std::vector<char> out = out_area(in.size());
    int n = 0;
    for (auto _ : state) {
        n = compress(codec, in, out);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    // The ratio comes from the last iteration, e.g. 16384 packed bytes of 65536 give 0.25.
    state.counters["ratio"] = double(n) / double(in.size());
    state.SetLabel(label(int(state.range(0)), codec));
}

void BM_Decompress(benchmark::State &state)
{
    std::vector<char> in;
    if (!load(state, in))
        return;
    const int codec = int(state.range(1));
    std::vector<char> packed = out_area(in.size());
    // Compressed once, outside the timed loop, so only decoding is measured.
    const int n = compress(codec, in, packed);
    std::vector<char> out(in.size());
    int r = 0;
    for (auto _ : state) {
        r = decompress(codec, packed, n, out);
        benchmark::DoNotOptimize(r);
    }
    // Checked after timing, on the last iteration's output, so a wrong decode fails the run
    // without adding to its time.
    if (r != int(in.size()) || std::memcmp(out.data(), in.data(), in.size()) != 0)
        state.SkipWithError("decoding failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.counters["ratio"] = double(n) / double(in.size());
    state.SetLabel(label(int(state.range(0)), codec));
}

} // namespace

BENCHMARK(BM_Copy)->DenseRange(0, kInputs - 1);
// Each of the four inputs runs with each of the three codecs: twelve cases here and twelve for
// decoding.
BENCHMARK(BM_Compress)->ArgsProduct({benchmark::CreateDenseRange(0, kInputs - 1, 1), {kLz4, kFast, kOptimal}});
BENCHMARK(BM_Decompress)->ArgsProduct({benchmark::CreateDenseRange(0, kInputs - 1, 1), {kLz4, kFast, kOptimal}});
BENCHMARK_MAIN();
