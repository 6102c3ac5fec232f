/*
 * Checks the picture-format registry: the standard table's order of extension, description and
 * decoder, lookups by extension that ignore case and prefer the newest entry, lookup by decoder
 * name, and the messages LoadPicture gives for unknown extensions, missing files and plain
 * metafiles. Entries are compared position by position, so the order of the table is itself under
 * test.
 */
#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/picture_formats.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

TEST(PictureFormats, StandardEntriesInTheirOrder) {
  // Each tuple is extension, description and decoder address; decoders are compared by address, so
  // extensions sharing a decoder, such as jpeg and jpg, point to the same object.
  const std::vector<std::tuple<std::string, std::string, const TPictureDecoder*>> want = {
      {"wmf", "Metafiles", &kWmfDecoder},
      {"emf", "Enhanced Metafiles", &kEmfDecoder},
      {"ico", "Icons", &kIconDecoder},
      {"bmp", "Bitmaps", &kBitmapDecoder},
      {"jpeg", "JPEG Image File", &kJpegDecoder},
      {"jpg", "JPEG Image File", &kJpegDecoder},
      {"gif", "CompuServe GIF Image", &kGifDecoder},
      {"tif", "TIFF file", &kTiffDecoder},
      {"tiff", "TIFF file", &kTiffDecoder},
      {"png", "Portable Network Graphic", &kPngDecoder},
      {"tga", "Targa", &kTgaDecoder},
      {"pcx", "ZSoft PC Paintbrush", &kPcxDecoder},
      {"pcc", "ZSoft PC Paintbrush", &kPcxDecoder},
  };
  const auto& entries = PictureFormats().Entries();
  // Stops here if the sizes differ, so the loop below never indexes past the end of either list.
  ASSERT_EQ(entries.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(entries[i].Extension, std::get<0>(want[i]));
    EXPECT_EQ(entries[i].Description, std::get<1>(want[i]));
    EXPECT_EQ(entries[i].Decoder, std::get<2>(want[i]));
  }
}

// A decoder that ignores its bytes and returns an empty raster image; its entry is told apart from
// the standard ones only by its address.
std::unique_ptr<TGraphic> DecodeNothing(std::span<const std::uint8_t>) { return std::make_unique<TRasterImage>(); }
const TPictureDecoder kNothing{"Nothing", DecodeNothing};

TEST(PictureFormats, LookupLowerCasesAndPrefersTheNewestEntry) {
  // Works on a table of its own from Standard(), so the Add below is not made through
  // PictureFormats().
  TPictureFormats formats = TPictureFormats::Standard();
  EXPECT_EQ(formats.FindByExtension("JPG")->Decoder, &kJpegDecoder);
  EXPECT_EQ(formats.FindByExtension("Tiff")->Decoder, &kTiffDecoder);
  EXPECT_EQ(formats.FindByExtension("txt"), nullptr);
  EXPECT_EQ(formats.FindByExtension(""), nullptr);
  // The extension is stored lower-cased and appended; both jpg entries now exist, and lookups
  // return the later one while jpeg still finds the JPEG decoder.
  formats.Add("JPG", "Something else", kNothing);
  EXPECT_EQ(formats.Entries().back().Extension, "jpg");
  EXPECT_EQ(formats.FindByExtension("jpg")->Decoder, &kNothing);
  EXPECT_EQ(formats.FindByExtension("jpeg")->Decoder, &kJpegDecoder);
}

// Pictures stored with a window name their decoder; the GIF decoder is found by that name.
TEST(PictureFormats, LookupByDecoder) {
  const TPictureFormat* gif = PictureFormats().FindByDecoder("GIF");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->Decoder, &kGifDecoder);
  // JPEG has two entries, jpeg then jpg, and the later one is returned.
  EXPECT_EQ(PictureFormats().FindByDecoder("JPEG")->Extension, "jpg");  // the newest of its entries
  EXPECT_EQ(PictureFormats().FindByDecoder("Unknown"), nullptr);
}

TEST(PictureFormats, ExtensionsAndTheirFailures) {
  TTempDir dir;
  WriteFile(dir.Path("notes.txt"), {'h', 'i'});
  WriteFile(dir.Path("noextension"), {'h', 'i'});
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {dir.Path("notes.txt"), "Unknown picture file extension (.txt)"},
      {dir.Path("notes.TXT"), "Unknown picture file extension (.TXT)"},
      {dir.Path("noextension"), "Unknown picture file extension (.)"},
      {dir.Path("folder.png/noextension"), "Unknown picture file extension (.)"},
      {dir.Path("missing.png"), "File not found"},
  };
  // The message keeps the extension's case; a name without a dot gives "(.)", even when a folder
  // on its path has one, and a known extension on an absent file fails with "File not found"
  // instead.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { LoadPicture(c.file); }), c.message) << c.file;
  EXPECT_EQ(ExtractFileExtension("a.b/c.d.JPG"), "JPG");
}

// Only placeable metafiles load; a plain Windows metafile (no placeable header) is refused.
TEST(PictureFormats, NonPlaceableMetafileFails) {
  TTempDir dir;
  // A metafile header alone: type 1, header size 9 words, version 0x0300, then an end record.
  WriteFile(dir.Path("plain.wmf"), {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    3, 0, 0, 0, 0, 0});
  // wmf is a known extension, so this message comes from the metafile decoder, not from the
  // lookup.
  EXPECT_EQ(ErrorOf([&] { LoadPicture(dir.Path("plain.wmf")); }), "Metafile is not valid");
}

}  // namespace
}  // namespace plv
