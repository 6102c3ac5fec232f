// The settings store on the hot path of a picture drag: five values written per mouse move.
// A write is measured beside its floor, the same file replaced with no parse and no lock, and
// beside a write that waits for the disk (fsync) to show what durability per write would cost.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "platform/file_ops.h"
#include "platform/reg_file.h"
#include "platform/registry.h"

namespace plv {
namespace {

// A store with 100 values in a fresh folder, as a long-used settings file might hold.
class StoreWith100Values {
 public:
  StoreWith100Values() {
    // $TMPDIR selects the file system measured; the default is the usual disk.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/plv-bench-XXXXXX";
    folder_ = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    for (int i = 0; i < 95; ++i) {
      WriteRegString(SettingsKey, "Value" + std::to_string(i), "/home/user/Pictures/a picture " + std::to_string(i));
    }
    for (const char* name : {"X", "Y", "L", "R", "S"}) WriteRegString(SettingsKey, name, "143.360000610352");
  }
  ~StoreWith100Values() { std::system(("rm -rf '" + folder_ + "'").c_str()); }

 private:
  std::string folder_;
};

void BM_WriteRegString(benchmark::State& state) {
  StoreWith100Values store;
  SetRegSyncWrites(state.range(0) != 0);
  long i = 0;
  for (auto _ : state) WriteRegString(SettingsKey, "X", std::to_string(++i));  // a new value each time
  SetRegSyncWrites(false);
}
BENCHMARK(BM_WriteRegString)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WriteRegStringUnchanged(benchmark::State& state) {
  StoreWith100Values store;
  for (auto _ : state) WriteRegString(SettingsKey, "S", "143.360000610352");
}
BENCHMARK(BM_WriteRegStringUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ReadRegString(benchmark::State& state) {
  StoreWith100Values store;
  for (auto _ : state) benchmark::DoNotOptimize(ReadRegString(SettingsKey, "S"));
}
BENCHMARK(BM_ReadRegString)->Unit(benchmark::kMicrosecond);

// The five writes of one mouse move during a picture drag.
void BM_PlacementWrite(benchmark::State& state) {
  StoreWith100Values store;
  long i = 0;
  for (auto _ : state) {
    ++i;
    for (const char* name : {"X", "Y", "L", "R", "S"}) WriteRegString(SettingsKey, name, std::to_string(i) + ".5");
  }
}
BENCHMARK(BM_PlacementWrite)->Unit(benchmark::kMicrosecond);

// The floor: reading and atomically replacing a file of the same size, nothing else.
void BM_PeerPlainFileReplace(benchmark::State& state) {
  StoreWith100Values store;
  const std::string path = RegStorePath(RegRoot::kCurrentUser);
  std::string text;
  ReadWholeFile(path, &text);
  for (auto _ : state) {
    std::string current;
    ReadWholeFile(path, &current);
    ReplaceFile(path, path + ".new", text, 0600, false);
  }
}
BENCHMARK(BM_PeerPlainFileReplace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plv


namespace plv {
namespace {

// The parse and the text of a 100-value store alone, without any file access.
void BM_ParseAndFormatStoreText(benchmark::State& state) {
  StoreWith100Values store;
  std::string text;
  ReadWholeFile(RegStorePath(RegRoot::kCurrentUser), &text);
  for (auto _ : state) {
    RegDocument doc = ParseRegText(text);
    benchmark::DoNotOptimize(FormatRegText(doc));
  }
  state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndFormatStoreText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plv


namespace plv {
namespace {

// Damaged and unusual store texts of about 270 KB: the parse must stay linear in the text, whatever
// its shape. 0: one key 40,000 levels deep (damage); 1: one key at the bounds, 512 levels of
// 255-character names, repeated; 2: 30,000 keys side by side; 3: 20,000 values each named twice.
std::string UnusualStoreText(int shape) {
  std::string text = "REGEDIT4\n\n";
  switch (shape) {
    case 0:
      text += "[HKEY_CURRENT_USER";
      for (int i = 0; i < 40000; ++i) text += "\\level";
      text += "]\n";
      break;
    case 1:
      for (int copy = 0; copy < 2; ++copy) {
        text += "[HKEY_CURRENT_USER";
        for (int i = 0; i < 512; ++i) text += "\\" + std::string(254, 'n') + std::to_string(copy);
        text += "]\n\"V\"=\"x\"\n";
      }
      break;
    case 2:
      for (int i = 0; i < 30000; ++i) text += "[HKEY_CURRENT_USER\\k" + std::to_string(i) + "]\n";
      break;
    default:
      text += "[HKEY_CURRENT_USER\\S]\n";
      for (int i = 0; i < 20000; ++i) text += "\"a" + std::to_string(i) + "\"=\"x\"\n\"A" + std::to_string(i) + "\"=\"y\"\n";
      break;
  }
  return text;
}

void BM_ParseUnusualStoreText(benchmark::State& state) {
  const std::string text = UnusualStoreText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RegDocument doc = ParseRegText(text);
    benchmark::DoNotOptimize(FormatRegText(doc));
  }
  state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseUnusualStoreText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plv

BENCHMARK_MAIN();
