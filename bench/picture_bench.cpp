// The picture's two hot paths, each beside its peer in the same run:
// - importing a 24-megapixel JPEG (6000 x 4000, made here from a generated pattern with cjpeg)
//   as the program imports it (CopyAndResize: decode, shrink, encode, atomic replacement of the
//   stored file), beside the process "djpeg -dct float" decoding the same file to PPM, written
//   to a file as djpeg does (the target: at most 1.10 x) and to /dev/null, and beside libjpeg's
//   own floating-point decode to memory. djpeg's CPU time is its child's (user + system);
// - one mouse move of a picture drag on a 600 x 500 frame: the placement, its batch store write
//   and the repaint of the view (target 2 ms), with each part alone to show what dominates.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "app/program_folders.h"
#include "picture/picture_import.h"
#include "picture/placement.h"
#include "raster/image32.h"
#include "time_collector.h"

namespace plv {
namespace {

std::string TempFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/plv-picture-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// A photograph-like 6000 x 4000 picture: smooth gradients with fine noise, quality 90.
const std::string& TestJpeg() {
  static const std::string path = [] {
    const std::string folder = TempFolder();
    const int w = 6000, h = 4000;
    std::FILE* ppm = std::fopen((folder + "/big.ppm").c_str(), "wb");
    std::fprintf(ppm, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    std::uint32_t seed = 1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 28) - 8;
        const auto clamp = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
        row[x * 3 + 0] = clamp(x * 200 / w + 30 + noise);
        row[x * 3 + 1] = clamp(y * 180 / h + 40 + noise);
        row[x * 3 + 2] = clamp((x + y) * 120 / (w + h) + 90 + ((x / 97 + y / 89) % 2) * 30 + noise);
      }
      std::fwrite(row.data(), 1, row.size(), ppm);
    }
    std::fclose(ppm);
    const std::string jpeg = folder + "/big.jpg";
    if (std::system(("cjpeg -quality 90 -outfile '" + jpeg + "' '" + folder + "/big.ppm'").c_str()) != 0) {
      std::fprintf(stderr, "cjpeg failed: the import benchmarks cannot run\n");
    }
    std::remove((folder + "/big.ppm").c_str());
    return jpeg;
  }();
  return path;
}

void BM_Import24MP_plv(benchmark::State& state) {
  const std::string target = TempFolder() + "/stored.jpg";
  for (auto _ : state) {
    if (!CopyAndResize(TestJpeg(), target)) state.SkipWithError("the import failed");
  }
}

// libjpeg decoding the file to memory as djpeg -dct float does: RGB rows, float inverse DCT.
void BM_Import24MP_libjpeg_decode(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* file = std::fopen(TestJpeg().c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * info.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    benchmark::DoNotOptimize(row.data());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
  }
}

double CpuMilliseconds(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void RunDjpeg(benchmark::State& state, const std::string& output) {
  // Made here, before the first fork: a child must not make the file itself.
  const std::string& input = TestJpeg();
  double cpu_ms = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      execlp("djpeg", "djpeg", "-dct", "float", "-outfile", output.c_str(), input.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    cpu_ms += CpuMilliseconds(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("djpeg failed");
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
  std::remove(output.c_str());
}

void BM_Import24MP_djpeg_to_file(benchmark::State& state) { RunDjpeg(state, TempFolder() + "/big.ppm"); }
void BM_Import24MP_djpeg_to_null(benchmark::State& state) { RunDjpeg(state, "/dev/null"); }

// ---- a picture drag

// A 600 x 500 frame as a frame load leaves it: the picture (800 x 600) and three frame layers
// with alpha (a shadow, a faint sheen and an opaque border), in a store of its own.
struct DragScene {
  TImage32 view;
  TPicturePlacement placement{view};
  TBitmap32 buffer_shown;

  DragScene() {
    setenv("XDG_CONFIG_HOME", TempFolder().c_str(), 1);
    view.SetSize(600, 500);
    TBitmapLayer& picture = view.Layers().Add<TBitmapLayer>();
    picture.Bitmap().SetSize(800, 600);
    for (std::size_t i = 0; i < picture.Bitmap().PixelCount(); ++i) {
      picture.Bitmap().Bits()[i] = 0xFF000000u | static_cast<TColor32>(i * 2654435761u >> 8);
    }
    const TColor32 layers[3] = {0x80202020u, 0x10FFFFFFu, 0xFF8B4513u};
    const std::uint32_t alphas[3] = {255, 200, 255};
    for (int l = 0; l < 3; ++l) {
      TBitmapLayer& frame = view.Layers().Add<TBitmapLayer>();
      frame.Bitmap().SetSize(600, 500);
      for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 600; ++x) {
          const bool border = x < 60 || y < 60 || x >= 540 || y >= 440;
          frame.Bitmap().Pixel(x, y) = l == 2 ? (border ? layers[l] : 0) : layers[l];
        }
      }
      frame.Bitmap().SetMasterAlpha(alphas[l]);
      frame.Bitmap().SetStretchFilter(sfLinear);
      frame.Bitmap().SetDrawMode(dmBlend);
      frame.SetLocation({0, -1, 600, 501});
    }
    picture.Bitmap().SetStretchFilter(sfLinear);
    picture.Bitmap().SetDrawMode(dmBlend);
    placement.State = {.ZoomWidth = 560, .AnchorPercentX = 50, .AnchorPercentY = 50, .PictureWidth = 800,
                       .PictureHeight = 600};
    placement.DrawLayerZero(300, 250);
    Repaint();
  }
  void Repaint() {
    view.Paint([](const TBitmap32& buffer, const TRect&) { benchmark::DoNotOptimize(buffer.Bits()); });
  }
};

// x of the n-th move: back and forth over 40 pixels, a new place every time.
float MoveX(long n) { return static_cast<float>(280 + (n % 80 < 40 ? n % 40 : 40 - n % 40)); }

// Each move places the picture (and stores the placement when `store`), then repaints.
void RunMoves(benchmark::State& state, bool store, bool repaint) {
  DragScene scene;
  long n = 0;
  for (auto _ : state) {
    if (store) {
      scene.placement.DrawLayerZero(MoveX(++n), 250);
    } else {
      scene.placement.PlaceLayerZero(MoveX(++n), 250);
    }
    if (repaint) scene.Repaint();
  }
}

void BM_DragMove_whole(benchmark::State& state) { RunMoves(state, true, true); }

void BM_DragMove_placement_and_store(benchmark::State& state) { RunMoves(state, true, false); }
void BM_DragMove_repaint(benchmark::State& state) { RunMoves(state, false, true); }

void PrintRatios(const Collector& c) {
  const auto find = [](const std::map<std::string, double>& times, const char* name) {
    const auto it = times.find(name);
    return it == times.end() ? -1.0 : it->second;
  };
  const auto time = [&](const char* name) { return find(c.times, name); };
  const auto cpu = [&](const char* name) { return find(c.cpu_times, name); };
  const char* const ours = "BM_Import24MP_plv";
  std::printf("\nImport of a 24-megapixel JPEG, medians in ms (wall-clock; CPU):\n");
  for (const char* peer : {"BM_Import24MP_djpeg_to_file", "BM_Import24MP_djpeg_to_null", "BM_Import24MP_libjpeg_decode"}) {
    if (time(ours) <= 0 || time(peer) <= 0) continue;
    const double ratio = time(ours) / time(peer);
    std::printf("  plv %.1f / %s %.1f = %.3f; CPU %.1f / %.1f = %.3f%s\n", time(ours), peer, time(peer), ratio,
                cpu(ours), cpu(peer), cpu(ours) / cpu(peer),
                std::string(peer).ends_with("to_file") ? (ratio <= 1.10 ? "  (target <= 1.10: met)" : "  (target <= 1.10: NOT MET)")
                                                       : "");
  }
  const double move = time("BM_DragMove_whole");
  if (move > 0) {
    std::printf("\nOne drag move on a 600 x 500 frame: %.3f ms wall, %.3f ms CPU (target <= 2 ms: %s); "
                "placement and store write %.3f ms wall, %.3f ms CPU; repaint %.3f ms wall, %.3f ms CPU\n",
                move, cpu("BM_DragMove_whole"), move <= 2.0 ? "met" : "NOT MET", time("BM_DragMove_placement_and_store"),
                cpu("BM_DragMove_placement_and_store"), time("BM_DragMove_repaint"), cpu("BM_DragMove_repaint"));
  }
}

}  // namespace
}  // namespace plv

BENCHMARK(plv::BM_Import24MP_plv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_Import24MP_djpeg_to_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_Import24MP_djpeg_to_null)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_Import24MP_libjpeg_decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_DragMove_whole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_DragMove_placement_and_store)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plv::BM_DragMove_repaint)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The import makes the program's Images folder: here, in the benchmark's own folder.
  setenv("XDG_DATA_HOME", plv::TempFolder().c_str(), 1);
  if (!plv::EstablishAppDataFolder()) return 1;
  plv::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  plv::PrintRatios(collector);
  std::system(("rm -rf '" + plv::TempFolder() + "'").c_str());
  benchmark::Shutdown();
  return 0;
}
