/*
 * Encodes an RGBA picture as GIF bytes in memory with giflib. Pixels are split into clear and
 * opaque ones, and the opaque ones are matted on white and counted by exact colour. Median cut
 * then picks at most 256 colours, one fewer when a transparent entry is needed, and each distinct
 * colour is mapped once to its nearest entry. giflib writes through a callback that appends to a
 * byte vector, so the whole file ends up in that vector.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

namespace framegen {

namespace {

constexpr int kMaxColours = 256;

// giflib's output callback. UserData is the vector given to EGifOpen, and returning count reports
// that every byte was taken.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// Turns a giflib status into an exception naming the step and giflib's last error.
void Check(int status, GifFileType* gif, const char* what) {
  if (status != GIF_OK) throw std::runtime_error(std::string("GIF encoding failed: ") + what + ": " + GifErrorString(gif->Error));
}

using Rgb8 = std::array<std::uint8_t, 3>;

// A distinct opaque colour with its pixel count; the counts weight the median split and the mean.
struct Counted {
  Rgb8 rgb;
  std::uint32_t count;
};

// Median cut at full precision: the box whose widest channel spans most is split at that
// channel's weighted median, until there are `room` boxes. A box stands for its most frequent
// colour when that holds half its pixels or more (so a plain background keeps its exact colour),
// else for its weighted mean.
std::vector<Rgb8> MedianCut(std::vector<Counted> colours, int room) {
  // A picture with no opaque pixels yields an empty palette.
  if (colours.empty()) return {};
  struct Box {
    std::size_t begin, end;
  };
  // Returns the largest channel range in the box and reports that channel; ties keep the lower
  // channel, red first.
  const auto widest = [&colours](const Box& box, int* channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      const auto [lo, hi] = std::minmax_element(colours.begin() + box.begin, colours.begin() + box.end,
                                                [c](const Counted& a, const Counted& b) { return a.rgb[c] < b.rgb[c]; });
      const int span = hi->rgb[c] - lo->rgb[c];
      if (span > best) {
        best = span;
        *channel = c;
      }
    }
    return best;
  };
  std::vector<Box> boxes = {{0, colours.size()}};
  // Boxes are index ranges into colours, which is reordered in place. When room is at least the
  // number of distinct colours, the loop ends with one colour per box, so every colour is kept
  // exactly.
  while (static_cast<int>(boxes.size()) < room) {
    int channel = 0, best_span = 0;
    std::size_t best = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      int c = 0;
      // Single-colour boxes score 0 and are never picked, because a box must beat a span of 0.
      const int span = boxes[i].end - boxes[i].begin > 1 ? widest(boxes[i], &c) : 0;
      if (span > best_span) {
        best_span = span;
        best = i;
        channel = c;
      }
    }
    if (best == boxes.size()) break;  // every box holds one colour
    Box& box = boxes[best];
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [channel](const Counted& a, const Counted& b) { return a.rgb[channel] < b.rgb[channel]; });
    std::uint64_t total = 0, seen = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    // The cut falls after the running count reaches half the box, and stays between begin+1 and
    // end-1 so both halves keep a colour. Example: counts 1, 1, 8 (total 10) never reach half
    // before the last colour, so the cut is at begin+2 and the heavy colour stands alone.
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
      seen += colours[i].count;
      cut = i + 1;
      if (2 * seen >= total) break;
    }
    const Box upper{cut, box.end};
    // box refers into boxes, so it is shortened before push_back, which may reallocate; the lower
    // half keeps the slot.
    box.end = cut;
    boxes.push_back(upper);
  }
  std::vector<Rgb8> palette;
  for (const Box& box : boxes) {
    std::uint64_t total = 0, sum[3] = {0, 0, 0};
    const Counted* top = &colours[box.begin];
    for (std::size_t i = box.begin; i < box.end; ++i) {
      total += colours[i].count;
      for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{colours[i].rgb[c]} * colours[i].count;
      if (colours[i].count > top->count) top = &colours[i];
    }
    Rgb8 mean;
    // Rounded weighted mean; total is at least 1 since every box holds a colour with a count of at
    // least 1.
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>((sum[c] + total / 2) / total);
    // Example: a colour covering 60 of 100 pixels is kept exactly, while one covering 40 of 100
    // gives way to the mean. On equal counts the first top colour wins.
    palette.push_back(2 * std::uint64_t{top->count} >= total ? top->rgb : mean);
  }
  return palette;
}

// Squared RGB distance, with the earlier entry winning ties. A colour already in the palette is at
// distance 0, so exact palettes map exactly.
int Nearest(const std::vector<GifColorType>& palette, const Rgb8& rgb) {
  int best = 0;
  int best_distance = INT32_MAX;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].Red - rgb[0], dg = palette[i].Green - rgb[1], db = palette[i].Blue - rgb[2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// colours is padded to the GIF table size; transparent is the entry for clear pixels, or -1 when
// there are none.
struct Palette {
  std::vector<GifColorType> colours;
  std::vector<GifByteType> indices;  // one per pixel
  int transparent = -1;
};

// Exact colours when they fit, else giflib's median cut over the opaque picture.
Palette MakePalette(const RgbaImage& image) {
  const std::size_t n = static_cast<std::size_t>(image.w) * image.h;
  std::vector<std::uint8_t> r(n), g(n), b(n);
  std::vector<bool> clear(n);
  bool any_clear = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &image.rgba[i * 4];
    // Clear pixels are set to white but left out of the counts, and later take the transparent
    // index.
    clear[i] = p[3] < 128;
    any_clear = any_clear || clear[i];
    // Matted on white: c * a + 255 * (1 - a).
    const auto matte = [a = p[3]](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
    r[i] = clear[i] ? 255 : matte(p[0]);
    g[i] = clear[i] ? 255 : matte(p[1]);
    b[i] = clear[i] ? 255 : matte(p[2]);
  }
  // One entry is held back for the transparent colour whenever any pixel is clear.
  const int room = kMaxColours - (any_clear ? 1 : 0);

  // The map sorts colours by RGB value, so the list handed to median cut has a fixed order.
  std::map<Rgb8, std::uint32_t> counts;
  for (std::size_t i = 0; i < n; ++i) {
    if (!clear[i]) ++counts[Rgb8{r[i], g[i], b[i]}];
  }
  std::vector<Counted> colours;
  for (const auto& [rgb, count] : counts) colours.push_back({rgb, count});

  // Exact when the colours fit; the mapping of a colour to its entry is found once.
  Palette palette;
  for (const Rgb8& rgb : MedianCut(colours, room)) palette.colours.push_back({rgb[0], rgb[1], rgb[2]});
  std::map<Rgb8, int> index;
  // Each distinct colour's entry is searched once here, not once per pixel.
  for (const Counted& c : colours) index[c.rgb] = Nearest(palette.colours, c.rgb);
  palette.indices.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!clear[i]) palette.indices[i] = static_cast<GifByteType>(index[Rgb8{r[i], g[i], b[i]}]);
  }
  if (any_clear) {
    // The transparent entry comes after the chosen colours and is white, like the matte.
    palette.transparent = static_cast<int>(palette.colours.size());
    palette.colours.push_back({255, 255, 255});
    for (std::size_t i = 0; i < n; ++i) {
      if (clear[i]) palette.indices[i] = static_cast<GifByteType>(palette.transparent);
    }
  }
  // A GIF colour table holds a power of two entries.
  std::size_t table = 2;
  while (table < palette.colours.size()) table *= 2;
  // No pixel points at the black padding. Example: 130 colours make a table of 256, and one colour
  // makes 2.
  palette.colours.resize(table, GifColorType{0, 0, 0});
  return palette;
}

}  // namespace

// Throws std::runtime_error if giflib fails at any step.
std::vector<std::uint8_t> EncodeGif(const RgbaImage& image) {
  Palette palette = MakePalette(image);
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  if (gif == nullptr) throw std::runtime_error(std::string("GIF encoding failed: ") + GifErrorString(error));
  // Closes the encoder if a step throws. It is cleared before the final close, whose result is
  // then checked.
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      if (gif != nullptr) EGifCloseFile(gif, nullptr);
    }
  } closer{gif};

  ColorMapObject* map = GifMakeMapObject(static_cast<int>(palette.colours.size()), palette.colours.data());
  if (map == nullptr) throw std::runtime_error("GIF colour table failed");
  // Asks for GIF89a, the version that carries the graphics control extension used for
  // transparency.
  EGifSetGifVersion(gif, true);
  // GifBitSize turns the table size into bits per entry, for example 256 entries into 8. The table
  // was padded to a power of two, so it fits exactly.
  const int put = EGifPutScreenDesc(gif, image.w, image.h, GifBitSize(map->ColorCount), 0, map);
  GifFreeMapObject(map);
  Check(put, gif, "screen");
  // Transparency is declared in a graphics control extension written before the image.
  if (palette.transparent >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = palette.transparent;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block), gif, "control");
  }
  // One full-size, non-interlaced image with no local table, so the global table applies. Rows
  // follow top to bottom, w indices each.
  Check(EGifPutImageDesc(gif, 0, 0, image.w, image.h, false, nullptr), gif, "image");
  for (int y = 0; y < image.h; ++y) {
    Check(EGifPutLine(gif, palette.indices.data() + static_cast<std::size_t>(y) * image.w, image.w), gif, "line");
  }
  // Released from the guard so the file is closed just once, here, where a failure is reported.
  closer.gif = nullptr;
  if (EGifCloseFile(gif, &error) != GIF_OK) throw std::runtime_error(std::string("GIF encoding failed: ") + GifErrorString(error));
  return out;
}

}  // namespace framegen
