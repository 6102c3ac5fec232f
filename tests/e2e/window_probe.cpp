// window_probe: what the X server shows of a window, for the end-to-end tests.
//   window_probe shape WINDOW OUT.pbm       the window's bounding shape as a PBM (P4) of the
//                                           window's size: 1 where the window is
//   window_probe compare SHOT.ppm WINDOW.pam MASK.pbm
//                                           counts the pixels where the screenshot of the window
//                                           (PPM) differs from the composed window (PAM) inside
//                                           the mask; prints "N of M pixels differ" and the first
//                                           few, exit 1 when any differs
//   window_probe trace X Y STEADY_MS TIMEOUT_MS
//                                           samples the screen's pixel at X,Y every 5 ms and
//                                           prints each new value as RRGGBB, until it has kept
//                                           one value for STEADY_MS after changing at least
//                                           once, or for TIMEOUT_MS in all

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A decoded Netpbm picture stored row after row, with channels bytes per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 for a mask (one byte per pixel, 0 or 1), 3 or 4 otherwise
  std::vector<unsigned char> data;
};

// Prints to stderr and returns 2, an exit code kept apart from compare's 1 for differing pixels.
int Fail(const std::string& message) {
  std::fprintf(stderr, "window_probe: %s\n", message.c_str());
  return 2;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads P4, P6 (maxval 255) and P7 (MAXVAL 255) files; false for anything else.
bool ReadNetpbm(const std::string& path, Picture& picture) {
  // The header is parsed with a string stream over the whole file. tellg then gives the end of the
  // header's last token, and the one whitespace byte after it is skipped to reach the binary data.
  const std::string bytes = ReadFile(path);
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  std::size_t data_start = 0;
  if (magic == "P4" || magic == "P6") {
    int maxval = 255;
    in >> picture.width >> picture.height;
    if (magic == "P6") in >> maxval;
    if (!in || maxval != 255) return false;
    // P4 has no maxval, so it keeps 255 and passes the check above.
    data_start = static_cast<std::size_t>(in.tellg()) + 1;
  } else if (magic == "P7") {
    std::string key;
    // Key/value pairs are read until ENDHDR; the values of TUPLTYPE and MAXVAL are read into key
    // and dropped.
    while (in >> key && key != "ENDHDR") {
      if (key == "WIDTH") in >> picture.width;
      if (key == "HEIGHT") in >> picture.height;
      if (key == "DEPTH") in >> picture.channels;
      if (key == "TUPLTYPE" || key == "MAXVAL") in >> key;
    }
    data_start = static_cast<std::size_t>(in.tellg()) + 1;
  } else {
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  if (magic == "P4") {
    picture.channels = 1;
    // P4 packs 8 pixels per byte, most significant bit first, and pads each row to a whole byte: a
    // width of 10 takes 2 bytes per row.
    const std::size_t row = (static_cast<std::size_t>(picture.width) + 7) / 8;
    if (bytes.size() < data_start + row * picture.height) return false;
    picture.data.resize(pixels);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const auto byte = static_cast<unsigned char>(bytes[data_start + y * row + x / 8]);
        // Pixel x is bit 7 - x % 8 of byte x / 8 in its row: pixel 9 is bit 6 of the second byte.
        picture.data[static_cast<std::size_t>(y) * picture.width + x] = (byte >> (7 - x % 8)) & 1;
      }
    }
    return true;
  }
  // P7 took its channel count from DEPTH; P6 always has 3.
  if (magic == "P6") picture.channels = 3;
  // A file shorter than its header promises is refused instead of read past its end.
  if (bytes.size() < data_start + pixels * picture.channels) return false;
  picture.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data_start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(data_start + pixels * picture.channels));
  return true;
}

int DumpShape(const char* window_text, const std::string& out) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("no display");
  // Base 0 accepts a window id in decimal or as 0x-prefixed hex.
  const Window window = std::strtoul(window_text, nullptr, 0);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return Fail("no such window");
  const int width = attributes.width;
  const int height = attributes.height;
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
  const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<unsigned char> bits(row * height);
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    // Each rectangle is clipped to the window, so parts outside it never write past the buffer.
    for (int y = std::max<int>(r.y, 0); y < std::min<int>(r.y + r.height, height); ++y) {
      for (int x = std::max<int>(r.x, 0); x < std::min<int>(r.x + r.width, width); ++x) {
        // Sets the same most-significant-first bit that ReadNetpbm reads back.
        bits[y * row + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  }
  if (rects != nullptr) XFree(rects);
  XCloseDisplay(display);
  std::ofstream file(out, std::ios::binary);
  file << "P4\n" << width << ' ' << height << '\n';
  file.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  std::printf("%d rectangles\n", count);
  return file ? 0 : Fail("cannot write " + out);
}

int Compare(const std::string& shot_file, const std::string& window_file, const std::string& mask_file) {
  Picture shot, window, mask;
  if (!ReadNetpbm(shot_file, shot) || shot.channels != 3) return Fail("cannot read " + shot_file);
  if (!ReadNetpbm(window_file, window) || window.channels < 3) return Fail("cannot read " + window_file);
  if (!ReadNetpbm(mask_file, mask) || mask.channels != 1) return Fail("cannot read " + mask_file);
  if (shot.width != window.width || shot.height != window.height || mask.width != window.width ||
      mask.height != window.height) {
    return Fail("the sizes differ");
  }
  int differing = 0;
  int inside = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * window.width + x;
      if (mask.data[i] == 0) continue;
      ++inside;
      const unsigned char* a = &shot.data[i * 3];
      // The window picture may be RGB or RGBA; only the first three bytes are compared, so alpha
      // never counts.
      const unsigned char* b = &window.data[i * window.channels];
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      // All differing pixels are counted, but only the first five are printed.
      if (++differing <= 5) {
        std::printf("at %d,%d the screen shows %02x%02x%02x, the window is %02x%02x%02x\n", x, y, a[0], a[1], a[2], b[0],
                    b[1], b[2]);
      }
    }
  }
  std::printf("%d of %d pixels differ\n", differing, inside);
  // Exit 0 when all pixels inside the mask match, 1 otherwise; 2 is kept for errors.
  return differing == 0 ? 0 : 1;
}

int Trace(int x, int y, int steady_ms, int timeout_ms) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("no display");
  const Window root = DefaultRootWindow(display);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last_change = start;
  bool changed = false;
  // -1 is not a 24-bit value, so the first sample is always printed and isn't counted as a change.
  long last = -1;
  while (true) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return Fail("cannot read the screen");
    // Only the low 24 bits are kept and printed as six hex digits.
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    const Clock::time_point now = Clock::now();
    if (pixel != last) {
      std::printf("%06lX\n", pixel);
      std::fflush(stdout);
      // changed turns true at the second distinct value and stays true, since later values are
      // never -1.
      changed = last != -1;
      last = pixel;
      last_change = now;
    }
    const auto since = [now](Clock::time_point t) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
    };
    // Example: with STEADY_MS 200, a value that changes at 1000 ms and then holds ends the loop at
    // the first sample at or after 1200 ms; a pixel that never changes runs until TIMEOUT_MS.
    if ((changed && since(last_change) >= steady_ms) || since(start) >= timeout_ms) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each command needs an exact argument count; any other call prints the usage and exits 2.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "shape" && argc == 4) return DumpShape(argv[2], argv[3]);
  if (command == "compare" && argc == 5) return Compare(argv[2], argv[3], argv[4]);
  if (command == "trace" && argc == 6) {
    // atoi gives 0 for text that isn't a number.
    return Trace(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  return Fail("usage: window_probe shape WINDOW OUT.pbm | compare SHOT.ppm WINDOW.pam MASK.pbm | "
              "trace X Y STEADY_MS TIMEOUT_MS");
}
