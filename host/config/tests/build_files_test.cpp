// The icon files and the Windows resources, read from the source tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>

#include "host/config/host_config.hpp"
#include "host/config/window_icon.hpp"

namespace fs = std::filesystem;

namespace {

// The source folder comes from the build as an absolute starting point for the paths below, so the
// tests need not run from a particular working directory.
const fs::path kSource = TOVANEL_SOURCE_DIR;

// The console's own configuration, independent of this process's environment.
tovanel::Result<tovanel::config::HostConfig> console_config() {
  // With HOME as the only variable set, the data folder becomes
  // "/home/ops/.local/share/Silvanode.Desktop", and the result is the same on each machine.
  return tovanel::config::build_host_config(
      tovanel::config::console_config_texts(), tovanel::config::Platform::Linux,
      [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") {
          return "/home/ops";
        }
        return std::nullopt;
      });
}

// Binary mode keeps line breaks and other bytes as they are, which the image offsets rely on. A
// file that cannot be opened gives an empty string, so the failure shows up in the caller's
// checks.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Goes through unsigned 8 bits because char may be signed: 0xFF would otherwise widen to -1 and
// spoil the shifts below. at() throws past the end, so a truncated file fails the test instead of
// reading stray memory.
std::uint8_t byte(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b.at(at));
}
// ICO and bitmap fields have their low byte first: 28 00 00 00 is 40. The top byte is widened to
// unsigned before the shift, since as an int a value of 0x80 or more would reach the sign bit.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return byte(b, at) | byte(b, at + 1) << 8 | byte(b, at + 2) << 16 |
         static_cast<std::uint32_t>(byte(b, at + 3)) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(byte(b, at) | byte(b, at + 1) << 8);
}
// PNG and ICNS fields have their high byte first: 00 00 01 00 is 256.
std::uint32_t be32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(byte(b, at)) << 24 | byte(b, at + 1) << 16 |
         byte(b, at + 2) << 8 | byte(b, at + 3);
}

const std::string kPngSignature = "\x89PNG\r\n\x1A\n";

// Width and height of a PNG image; {0, 0} when it is not one.
std::pair<std::uint32_t, std::uint32_t> png_size(std::string_view png) {
  // The fixed start of a PNG: 8 signature bytes, a 4-byte length, "IHDR", then width at 16 and
  // height at 20, which makes 24 bytes. Nothing after those is looked at, so `png` may run on past
  // the image's end.
  if (png.size() < 24 || !png.starts_with(kPngSignature) || png.substr(12, 4) != "IHDR") {
    return {0, 0};
  }
  const std::string head(png.substr(0, 24));
  return {be32(head, 16), be32(head, 20)};
}

struct IcoImage {
  unsigned size; // 256 is written as 0 in the directory
  unsigned bits;
  std::string data;
};

// A 6-byte header holds the image count at offset 4; 16-byte directory entries follow. Within an
// entry, the bit depth is at 6, the data's length at 8 and its offset from the start of the file
// at 12. Images are returned in directory order, which the test below depends on.
std::vector<IcoImage> read_ico(const std::string& ico) {
  EXPECT_EQ(le16(ico, 0), 0);
  EXPECT_EQ(le16(ico, 2), 1); // an icon, not a cursor
  std::vector<IcoImage> images;
  for (unsigned i = 0; i < le16(ico, 4); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const unsigned width = byte(ico, entry) == 0 ? 256 : byte(ico, entry);
    images.push_back(
        {width, le16(ico, entry + 6), ico.substr(le32(ico, entry + 12), le32(ico, entry + 8))});
  }
  return images;
}

TEST(IconFiles, EveryNamedIconExistsWithItsSize) {
  const auto config = console_config();
  ASSERT_TRUE(config.ok()) << config.error();
  for (const auto& name : config.value().identity.icon_files) {
    EXPECT_TRUE(fs::is_regular_file(kSource / name)) << name;
  }

  // "@2x" marks a double-density image, so the file named 128x128@2x holds 256 pixels a side.
  const std::map<std::string, std::uint32_t> pngs = {
      {"icons/32x32.png", 32}, {"icons/128x128.png", 128}, {"icons/128x128@2x.png", 256}};
  for (const auto& [name, size] : pngs) {
    EXPECT_EQ(png_size(read_file(kSource / name)), std::make_pair(size, size)) << name;
  }

  // The ICNS file: its length, then PNG images of the sizes the type names.
  const std::string icns = read_file(kSource / "icons/icon.icns");
  // The 8 header bytes must be there before the type and length are read from them.
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(icns.substr(0, 4), "icns");
  EXPECT_EQ(be32(icns, 4), icns.size());
  const std::map<std::string, std::uint32_t> kinds = {{"icp4", 16},  {"icp5", 32},  {"ic07", 128},
                                                      {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
  std::size_t images = 0;
  // Each chunk is a 4-byte type, a 4-byte length and the image. The length counts its own 8-byte
  // header, so adding it to `at` lands on the next chunk, while the PNG starts at at + 8.
  for (std::size_t at = 8; at + 8 <= icns.size(); at += be32(icns, at + 4)) {
    const std::string kind = icns.substr(at, 4);
    ASSERT_TRUE(kinds.count(kind)) << kind;
    const auto size = kinds.at(kind);
    EXPECT_EQ(png_size(std::string_view(icns).substr(at + 8)), std::make_pair(size, size)) << kind;
    ++images;
  }
  // An unknown type has already stopped the test, so this catches a file with too few or too many
  // chunks.
  EXPECT_EQ(images, kinds.size());
}

TEST(IconFiles, WindowsIconHoldsFourImagesAndTheWindowIconIsItsSmallest) {
  const auto images = read_ico(read_file(kSource / "icons/icon.ico"));
  // Fatal, because the loop and the checks after it index images 0 to 3 directly.
  ASSERT_EQ(images.size(), 4u);
  const unsigned sizes[] = {16, 32, 128, 256};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(images[i].size, sizes[i]);
    EXPECT_EQ(images[i].bits, 32u);
    const bool png = images[i].data.starts_with(kPngSignature);
    EXPECT_EQ(png, sizes[i] == 256) << sizes[i]; // only the largest is stored as PNG
  }
  EXPECT_EQ(png_size(images[3].data), std::make_pair(256u, 256u));

  // The 16 x 16 bitmap: a 40-byte header, then BGRA rows bottom to top.
  const std::string& dib = images[0].data;
  ASSERT_EQ(le32(dib, 0), 40u);
  ASSERT_EQ(le32(dib, 4), 16u);
  // An icon's bitmap header gives twice the image height: 16 colour rows plus 16 rows of the
  // transparency mask. Only the colour rows are compared below.
  ASSERT_EQ(le32(dib, 8), 32u); // colour rows and mask rows
  ASSERT_EQ(le16(dib, 14), 32u);
  std::vector<std::uint8_t> rgba;
  // Starting at row 15 puts the top row first, the order WindowIcon uses. The top left pixel is at
  // 40 + 15 * 16 * 4 = 1000; its bytes are then taken as 2, 1, 0, 3 to turn BGRA into RGBA.
  for (int y = 15; y >= 0; --y) {
    for (int x = 0; x < 16; ++x) {
      const std::size_t at =
          40 + (static_cast<std::size_t>(y) * 16 + static_cast<std::size_t>(x)) * 4;
      rgba.insert(rgba.end(),
                  {byte(dib, at + 2), byte(dib, at + 1), byte(dib, at), byte(dib, at + 3)});
    }
  }
  const auto icon = tovanel::config::default_window_icon();
  EXPECT_EQ(std::vector<std::uint8_t>(icon.begin(), icon.end()), rgba);
}

// Collects the elements of an XML document with their attributes; fails on
// anything that is not well-formed.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};

// Elements come back in the order of their start tags, so the first is the root. `error` is
// written only on failure and is not cleared on success: pass it in empty. After a failure the
// elements read so far are still returned.
std::vector<Element> parse_xml(const std::string& text, std::string& error) {
  std::vector<Element> elements;
  GMarkupParser parser{};
  // GLib takes a plain function pointer, so the lambda captures nothing and reaches the vector
  // through `data`, the &elements given to the context. `names` and `values` run in parallel and
  // end with a null pointer.
  parser.start_element = [](GMarkupParseContext*, const gchar* name, const gchar** names,
                            const gchar** values, gpointer data, GError**) {
    Element e{name, {}};
    for (int i = 0; names[i] != nullptr; ++i) {
      e.attributes[names[i]] = values[i];
    }
    static_cast<std::vector<Element>*>(data)->push_back(std::move(e));
  };
  GMarkupParseContext* context =
      g_markup_parse_context_new(&parser, GMarkupParseFlags{}, &elements, nullptr);
  GError* failure = nullptr;
  // end_parse is needed as well: only there does a document that stops with elements still open
  // count as an error. It is skipped when the first call fails, so `failure` is set at most once.
  const bool ok = g_markup_parse_context_parse(context, text.data(),
                                               static_cast<gssize>(text.size()), &failure) &&
                  g_markup_parse_context_end_parse(context, &failure);
  if (!ok) {
    error = failure ? failure->message : "not well-formed";
    g_clear_error(&failure);
  }
  g_markup_parse_context_free(context);
  return elements;
}

TEST(WindowsResources, ManifestAsksForCommonControlsSix) {
  std::string error;
  const auto elements =
      parse_xml(read_file(kSource / "host/config/windows/tovanel-agent.manifest"), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements.front().name, "assembly");
  EXPECT_EQ(elements.front().attributes.at("manifestVersion"), "1.0");
  const auto controls = std::find_if(elements.begin(), elements.end(), [](const Element& e) {
    return e.name == "assemblyIdentity" && e.attributes.count("name") &&
           e.attributes.at("name") == "Microsoft.Windows.Common-Controls";
  });
  ASSERT_NE(controls, elements.end());
  EXPECT_EQ(controls->attributes.at("version"), "6.0.0.0");
  EXPECT_EQ(controls->attributes.at("type"), "win32");

  // The checker itself refuses broken XML.
  parse_xml("<assembly><dependency></assembly>", error);
  EXPECT_FALSE(error.empty());
}

TEST(WindowsResources, ResourceScriptTakesTheBuildVersionAndNamesItsFiles) {
  const auto config = console_config();
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config.value().identity.version_text, TOVANEL_PROJECT_VERSION);

  // The version comes from the header the build makes from the project's
  // version (the Windows tests read it back from the program file).
  const fs::path rc_path = kSource / "host/config/windows/tovanel-agent.rc";
  const std::string rc = read_file(rc_path);
  const std::string product = config.value().identity.product_name;
  // The first entries are spelled out as std::string because a braced list in a range-for needs
  // one type, and the last two are already strings.
  for (const std::string& line : {std::string("#include \"program_version.h\""),
                                  std::string("FILEVERSION PROGRAM_VERSION_NUMBERS"),
                                  std::string("PRODUCTVERSION PROGRAM_VERSION_NUMBERS"),
                                  std::string("VALUE \"FileVersion\", PROGRAM_VERSION_TEXT"),
                                  std::string("VALUE \"ProductVersion\", PROGRAM_VERSION_TEXT"),
                                  "VALUE \"ProductName\", \"" + product + "\"",
                                  "VALUE \"FileDescription\", \"" + product + "\""}) {
    EXPECT_NE(rc.find(line), std::string::npos) << line;
  }
  // The template must carry the placeholder that the build fills in, not a number typed by hand.
  const std::string header = read_file(kSource / "host/config/windows/program_version.h.in");
  EXPECT_NE(header.find("PROGRAM_VERSION_TEXT \"@PROJECT_VERSION@\""), std::string::npos);

  // The files it names exist, relative to the script.
  const std::regex quoted_file(R"re(^\s*1\s+(?:ICON|24)\s+"([^"]+)")re", std::regex::multiline);
  std::vector<std::string> files;
  for (auto it = std::sregex_iterator(rc.begin(), rc.end(), quoted_file);
       it != std::sregex_iterator(); ++it) {
    files.push_back((*it)[1].str());
  }
  // One icon and one manifest line are expected; without this count, a pattern that matched
  // nothing would let the loop below pass unused.
  ASSERT_EQ(files.size(), 2u);
  for (const auto& file : files) {
    EXPECT_TRUE(fs::is_regular_file(rc_path.parent_path() / file)) << file;
  }
}

} // namespace
