/*
 * Chooses a media type from a body's leading bytes and its path. media_type_for is the usual way
 * in: it consults sniff_media_type unless the path ends in ".svg", and falls back to
 * media_type_by_extension when the bytes identify nothing. Sniffing walks the signature table
 * first and tries markup only after every signature has failed. Nothing here keeps state; the
 * returned views point at string literals.
 */
#include "host/assets/media_type.hpp"

#include <array>
#include <utility>

namespace tovanel::assets {
namespace {

// A signature: `bytes` at `offset`, where '?' in `mask` marks any byte.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view mask; // empty: every byte must be equal
  std::string_view type;
};

using namespace std::string_view_literals;

// The first match wins, so the specific "ftypM4A " and "ftypqt  " must stay above the bare "ftyp",
// which matches both. The sv suffix keeps embedded NULs: "\0\0\1\0"sv has 4 bytes, where a view
// made from a plain pointer would have none.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, {}, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, {}, "image/jpeg"},
    Signature{0, "GIF87a"sv, {}, "image/gif"},
    Signature{0, "GIF89a"sv, {}, "image/gif"},
    Signature{0, "RIFF????WEBPVP"sv, "xxxx????xxxxxx"sv, "image/webp"},
    Signature{0, "\0\0\1\0"sv, {}, "image/vnd.microsoft.icon"},
    Signature{0, "%PDF-"sv, {}, "application/pdf"},
    Signature{0, "PK\3\4"sv, {}, "application/zip"},
    Signature{0, "wOFF"sv, {}, "font/woff"},
    Signature{0, "wOF2"sv, {}, "font/woff2"},
    Signature{0, "\0\1\0\0"sv, {}, "font/ttf"},
    Signature{0, "OTTO"sv, {}, "font/otf"},
    Signature{0, "ID3"sv, {}, "audio/mpeg"},
    Signature{0, "OggS\0"sv, {}, "audio/ogg"},
    Signature{0, "fLaC"sv, {}, "audio/flac"},
    Signature{0, "RIFF????WAVE"sv, "xxxx????xxxx"sv, "audio/wav"},
    Signature{0, "RIFF????AVI "sv, "xxxx????xxxx"sv, "video/x-msvideo"},
    Signature{0, "FORM????AIFF"sv, "xxxx????xxxx"sv, "audio/aiff"},
    Signature{4, "ftypM4A "sv, {}, "audio/mp4"},
    Signature{4, "ftypqt  "sv, {}, "video/quicktime"},
    Signature{4, "ftyp"sv, {}, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, {}, "video/webm"},
};

bool matches(const Signature& s, std::span<const std::uint8_t> body) {
  // Keeps the indexing below in range: "ftyp" at offset 4 needs a body of at least 8 bytes.
  if (body.size() < s.offset + s.bytes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < s.bytes.size(); ++i) {
    if (!s.mask.empty() && s.mask[i] == '?') {
      continue;
    }
    // Without the cast, a signed char such as "\x89" would compare as -119 against 137 and never
    // match.
    if (body[s.offset + i] != static_cast<std::uint8_t>(s.bytes[i])) {
      return false;
    }
  }
  return true;
}

char lower(std::uint8_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Markup at the start of a text (after a BOM and white space): the tag,
// case-insensitive, must be followed by a space or ">".
std::optional<std::string_view> sniff_markup(std::span<const std::uint8_t> body) {
  std::size_t i = 0;
  if (body.size() >= 3 && body[0] == 0xEF && body[1] == 0xBB && body[2] == 0xBF) {
    i = 3;
  }
  while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' ||
                             body[i] == '\r' || body[i] == '\f')) {
    ++i;
  }
  // The skipping above stops at the end of the body, so i never exceeds its size and the
  // subtraction cannot wrap. Only the body is lowered; tags must be given in lower case.
  const auto starts_with = [&](std::string_view tag) {
    if (body.size() - i < tag.size()) {
      return false;
    }
    for (std::size_t k = 0; k < tag.size(); ++k) {
      if (lower(body[i + k]) != tag[k]) {
        return false;
      }
    }
    return true;
  };
  // Stops "<b" from claiming "<body>" or "<bogus>". A body that ends right after the tag does not
  // count.
  const auto tag_ends = [&](std::size_t at) {
    return at < body.size() && (body[at] == ' ' || body[at] == '>');
  };
  static constexpr std::string_view kHtmlTags[] = {
      "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
      "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p"};
  for (auto tag : kHtmlTags) {
    if (starts_with(tag) && tag_ends(i + tag.size())) {
      return "text/html";
    }
  }
  // Comments and XML declarations need no delimiter, so "<!--x" is enough.
  if (starts_with("<!--")) {
    return "text/html";
  }
  if (starts_with("<?xml")) {
    return "text/xml";
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string_view> sniff_media_type(std::span<const std::uint8_t> body) {
  for (const auto& s : kSignatures) {
    if (matches(s, body)) {
      return s.type;
    }
  }
  return sniff_markup(body);
}

std::string_view media_type_by_extension(std::string_view path) {
  // The last dot may sit in a folder name: "/a.b/logo" yields "b/logo", which no entry equals.
  const std::size_t dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"css", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"mp4", "video/mp4"},
  };
  for (const auto& [extension, type] : kTypes) {
    if (ext == extension) {
      return type;
    }
  }
  return "text/html";
}

std::string_view media_type_for(std::string_view requested_path,
                                std::span<const std::uint8_t> body) {
  // An SVG that opens with "<?xml" would otherwise be sniffed as "text/xml".
  if (!requested_path.ends_with(".svg")) {
    if (const auto sniffed = sniff_media_type(body); sniffed && *sniffed != "text/plain") {
      return *sniffed;
    }
  }
  return media_type_by_extension(requested_path);
}

} // namespace tovanel::assets
