#include "codecs/jpeg_rows.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "codecs/decode_limits.h"
#include "codecs/jpeg_error.h"
#include "platform/error.h"
#include "platform/io_error.h"

// The picture is always decoded to 24-bit colour. The classic reader's other output, quantised to
// 236 colours for displays of 8 bits per pixel or fewer, has no meaning on our targets (every
// display we run on has true colour) and does not exist here.

namespace plv {

namespace {

// How many pixels a file of n bytes may claim. A sequential Huffman-coded scan spends at least
// 2 bits on every block of a component, and every component has a block per 64 x 16 pixels at the
// least: 4096 n. Progressive files (end-of-band runs) and arithmetic coding compress flat areas far
// further, so they get a much wider bound, 65536 n, which still refuses a header of a hundred
// megapixels in a few hundred bytes instead of decoding it for seconds.
constexpr std::uint64_t kMaxPixelsPerByteSequential = 4096;
constexpr std::uint64_t kMaxPixelsPerByteOther = 65536;

// The most memory libjpeg may take for one picture (whole-image buffers of progressive files).
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

// The colour space whose samples are TColor32 pixels in memory (blue, green, red, alpha on a
// little-endian machine): the library writes the rows in place, alpha 0xFF, with the same
// arithmetic as its plain RGB output.
constexpr J_COLOR_SPACE kPixelColorSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr unsigned kMaxMarkerLength = 0xFFFF;
constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace

// A file read through a buffer of 64 KB: large enough that the library's Huffman decoder nearly
// always finds a whole block's bytes at hand and takes its fast path. Standard layout, the
// library's manager first, so that the library's pointer to the manager leads back here.
struct TFileSource {
  static constexpr std::size_t kBufferSize = 65536;
  jpeg_source_mgr manager;
  std::FILE* file;
  bool read_any;
  JOCTET buffer[kBufferSize];
};

struct TJpegRowReader::TState {
  jpeg_decompress_struct info;
  TJpegErrorManager errors;
  std::unique_ptr<TFileSource> source;  // a file's reader; absent for bytes in memory

  ~TState() {
    if (source) std::fclose(source->file);
  }
};

namespace {

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The end of the file is handled as the library's own sources handle the end of their data: a
// warning and an end-of-image marker, so that a cut file gives what it holds (an empty one fails).
boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<TFileSource*>(info->src);
  std::size_t count = std::fread(source->buffer, 1, TFileSource::kBufferSize, source->file);
  if (count == 0) {
    if (std::ferror(source->file)) ERREXIT(info, JERR_FILE_READ);
    if (!source->read_any) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->read_any = true;
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = count;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = *info->src;
  auto rest = static_cast<std::size_t>(count);
  while (rest > manager.bytes_in_buffer) {
    rest -= manager.bytes_in_buffer;
    FillInputBuffer(info);
  }
  manager.next_input_byte += rest;
  manager.bytes_in_buffer -= rest;
}

std::unique_ptr<TFileSource> OpenFileSource(const std::string& file_name) {
  auto source = std::make_unique<TFileSource>();
  source->file = std::fopen(file_name.c_str(), "rb");
  if (source->file == nullptr) RaiseIoErrorFromErrno(errno);
  source->read_any = false;
  jpeg_source_mgr& manager = source->manager;
  manager.init_source = InitSource;
  manager.fill_input_buffer = FillInputBuffer;
  manager.skip_input_data = SkipInputData;
  manager.resync_to_restart = jpeg_resync_to_restart;
  manager.term_source = TermSource;
  manager.next_input_byte = nullptr;
  manager.bytes_in_buffer = 0;
  return source;
}

// Each phase runs libjpeg behind its own setjmp and returns false after a library error; none
// keeps objects with destructors (see jpeg_error.h).

bool UseMemorySource(jpeg_decompress_struct& info, TJpegErrorManager& errors, std::span<const std::uint8_t> data) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  return true;
}

bool ReadHeader(jpeg_decompress_struct& info, TJpegErrorManager& errors) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_save_markers(&info, kApp1, kMaxMarkerLength);
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 1;
  info.dct_method = JDCT_FLOAT;
  info.do_block_smoothing = TRUE;
  info.quantize_colors = FALSE;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : kPixelColorSpace;
  return true;
}

// The decoder's set-up takes the whole-image buffers of progressive files (and fails there when
// they pass the memory limit).
bool StartDecompress(jpeg_decompress_struct& info, TJpegErrorManager& errors) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_start_decompress(&info);
  return true;
}

bool ReadScanline(jpeg_decompress_struct& info, TJpegErrorManager& errors, void* samples) {
  if (setjmp(errors.jump) != 0) return false;
  JSAMPROW rows[1] = {static_cast<JSAMPLE*>(samples)};
  if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
  if (info.output_scanline == info.output_height) jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

TJpegRowReader::TJpegRowReader(std::span<const std::uint8_t> data) : state_(std::make_unique<TState>()) {
  Create();
  GuardedOpen([&] {
    if (!UseMemorySource(state_->info, state_->errors, data)) throw Error(JpegErrorText(state_->errors.code));
    Open(data.size());
  });
}

TJpegRowReader::TJpegRowReader(const std::string& file_name) : state_(std::make_unique<TState>()) {
  state_->source = OpenFileSource(file_name);
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(file_name, error);
  if (error) RaiseIoErrorFromErrno(error.value());
  Create();
  GuardedOpen([&] {
    state_->info.src = &state_->source->manager;
    Open(length);
  });
}

void TJpegRowReader::Create() {
  jpeg_decompress_struct& info = state_->info;
  info.err = InstallJpegErrorManager(state_->errors);
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxLibraryMemory;
}

template <typename OpenSteps>
void TJpegRowReader::GuardedOpen(OpenSteps&& open) {
  try {
    open();
  } catch (...) {
    jpeg_destroy_decompress(&state_->info);  // the destructor of a half-made object does not run
    throw;
  }
}

void TJpegRowReader::Open(std::uint64_t length) {
  jpeg_decompress_struct& info = state_->info;
  if (!ReadHeader(info, state_->errors)) throw Error(JpegErrorText(state_->errors.code));
  const std::uint64_t width = info.image_width;
  const std::uint64_t height = info.image_height;
  const std::uint64_t per_byte = info.progressive_mode || info.arith_code ? kMaxPixelsPerByteOther
                                                                          : kMaxPixelsPerByteSequential;
  const bool dense_enough = width * height <= length * per_byte;
  if (!PictureSizeAllowed(width, height) || !dense_enough) throw Error(JpegErrorText(JERR_IMAGE_TOO_BIG));

  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
}

TJpegRowReader::~TJpegRowReader() { jpeg_destroy_decompress(&state_->info); }

std::span<const std::uint8_t> TJpegRowReader::ExifBlock() const {
  for (jpeg_saved_marker_ptr m = state_->info.marker_list; m != nullptr; m = m->next) {
    if (m->marker == kApp1 && m->data_length >= sizeof kExifSignature &&
        std::memcmp(m->data, kExifSignature, sizeof kExifSignature) == 0) {
      return {m->data + sizeof kExifSignature, m->data_length - sizeof kExifSignature};
    }
  }
  return {};
}

void TJpegRowReader::ReadRow(TColor32* out) {
  jpeg_decompress_struct& info = state_->info;
  if (rows_read_ >= height_) throw Error(JpegErrorText(JERR_TOO_LITTLE_DATA));
  if (rows_read_ == 0) {
    if (!StartDecompress(info, state_->errors)) throw Error(JpegErrorText(state_->errors.code));
    if (info.output_width != static_cast<JDIMENSION>(width_) || info.output_height != static_cast<JDIMENSION>(height_)) {
      throw Error(JpegErrorText(JERR_IMAGE_TOO_BIG));
    }
    if (info.out_color_space == JCS_CMYK) samples_.resize(static_cast<std::size_t>(width_) * 4);
  }
  const bool cmyk = info.out_color_space == JCS_CMYK;
  if (!ReadScanline(info, state_->errors, cmyk ? static_cast<void*>(samples_.data()) : out)) {
    throw Error(JpegErrorText(state_->errors.code != 0 ? state_->errors.code : JERR_TOO_LITTLE_DATA));
  }
  ++rows_read_;
  if (!cmyk) return;
  // Adobe writes CMYK inverted: each stored value is already 255 - ink.
  const std::uint8_t* in = samples_.data();
  for (int x = 0; x < width_; ++x, in += 4) {
    const std::uint32_t k = in[3];
    out[x] = 0xFF000000u | (((in[0] * k + 127) / 255) << 16) | (((in[1] * k + 127) / 255) << 8) |
             ((in[2] * k + 127) / 255);
  }
}

}  // namespace plv
