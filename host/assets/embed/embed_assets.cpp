// Build tool: compresses every file of the interface build output with Brotli
// (quality 11) into C++ source that defines embedded_interface().
//   embed_assets <interface build folder> <output .cpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

struct SourceFile {
  std::string key; // "/" + path inside the folder, "/" between segments
  std::string bytes;
};

std::vector<SourceFile> collect(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) {
      continue;
    }
    std::ifstream in(item.path(), std::ios::binary);
    if (!in) {
      throw std::runtime_error("cannot read " + item.path().generic_string());
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Built by appending: "/" + string trips GCC 12's -Wrestrict at -O3.
    std::string key(1, '/');
    key += fs::relative(item.path(), root).generic_string();
    files.push_back({std::move(key), std::move(bytes)});
  }
  // The table is searched by binary search in byte order.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// A C++ string literal; octal escapes have a fixed length, so no following
// character can extend them.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string generate(const std::vector<SourceFile>& files, const fs::path& root) {
  std::ostringstream cpp;
  cpp << "// Generated at build time by embed_assets from " << root.generic_string()
      << ".\n// Do not edit.\n#include \"host/assets/asset_table.hpp\"\n\n"
      << "namespace tovanel::assets {\nnamespace {\n\n";

  // Identical contents are compressed and stored once.
  std::map<std::string, std::size_t> blob_of;
  std::vector<std::size_t> blob_for_file;
  for (const auto& file : files) {
    const auto [it, added] = blob_of.try_emplace(file.bytes, blob_of.size());
    blob_for_file.push_back(it->second);
    if (!added) {
      continue;
    }
    const std::string data = compress(file.bytes);
    cpp << "// " << file.key << ": " << file.bytes.size() << " bytes, " << data.size()
        << " compressed\nconstexpr std::uint8_t kData" << it->second << "[] = {";
    for (std::size_t i = 0; i < data.size(); ++i) {
      cpp << (i % 16 == 0 ? "\n    " : " ")
          << static_cast<unsigned>(static_cast<unsigned char>(data[i])) << ',';
    }
    cpp << "\n};\n\n";
  }

  cpp << "constexpr AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    cpp << "    {" << literal(files[i].key) << ", kData" << blob_for_file[i] << ", sizeof kData"
        << blob_for_file[i] << ", " << files[i].bytes.size() << "},\n";
  }
  cpp << "};\n\nconstexpr EmbeddedAssetTable kTable(kEntries, " << files.size() << ");\n\n"
      << "} // namespace\n\nconst EmbeddedAssetTable& embedded_interface() { return kTable; }\n\n"
      << "} // namespace tovanel::assets\n";
  return cpp.str();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <interface build folder> <output .cpp>\n";
    return 2;
  }
  const fs::path root = argv[1], output = argv[2];
  try {
    if (!fs::is_directory(root) || !fs::is_regular_file(root / "index.html")) {
      std::cerr << "embed_assets: the interface build output " << root.generic_string()
                << " or its index.html is missing; run `cd ui && npm run build` first\n";
      return 1;
    }
    const std::string source = generate(collect(root), root);
    // Written through a temporary so that a failed run leaves no half file.
    const fs::path temporary = output.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << source;
      if (!out.flush()) {
        throw std::runtime_error("cannot write " + temporary.string());
      }
    }
    fs::rename(temporary, output);
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
