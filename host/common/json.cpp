#include "host/common/json.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovanel {
namespace {

// nlohmann's own reader looks every member name up in the object it builds,
// which for an ordered object is a scan: quadratic in the number of members.
// This builder keeps a hash index per open object instead, and stops the
// parser at the depth bound before anything deeper is built.
class Builder {
public:
  using string_t = Json::string_t;
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using binary_t = Json::binary_t;

  bool null() { return place(nullptr) != nullptr; }
  bool boolean(bool v) { return place(v) != nullptr; }
  bool number_integer(number_integer_t v) { return place(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return place(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) { return place(v) != nullptr; }
  bool string(string_t& v) { return place(std::move(v)) != nullptr; }
  bool binary(binary_t& v) { return place(Json::binary(std::move(v))) != nullptr; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string what = e.what();
    if (auto end = what.find("] "); !what.empty() && what.front() == '[' && end != what.npos) {
      what.erase(0, end + 2);
    }
    error_ = std::move(what);
    return false;
  }

  Result<Json> result() && {
    if (error_) {
      return Error{std::move(*error_)};
    }
    return std::move(root_);
  }

private:
  struct Open {
    Json* value;
    std::unordered_map<std::string, std::size_t> index; // member name -> position
    std::string key;                                    // name of the next member
  };

  // Puts a value where the parser is: the root, the next array element or the
  // member named by the last key. Pointers stay valid because only the
  // innermost open container ever grows.
  Json* place(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Open& top = open_.back();
    if (top.value->is_array()) {
      auto& array = top.value->get_ref<Json::array_t&>();
      array.push_back(std::move(v));
      return &array.back();
    }
    auto& object = top.value->get_ref<Json::object_t&>();
    auto [at, added] = top.index.try_emplace(top.key, object.size());
    if (!added) {
      auto member = object.begin() + static_cast<std::ptrdiff_t>(at->second);
      member->second = std::move(v);
      return &member->second;
    }
    // The vector's own append: ordered_map::emplace would scan for the name.
    object.emplace_back(std::move(top.key), std::move(v));
    return &object.back().second;
  }

  bool open(Json empty) {
    if (open_.size() >= kMaxJsonDepth) {
      error_ = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    open_.push_back({place(std::move(empty)), {}, {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Open> open_;
  std::optional<std::string> error_;
};

} // namespace

Result<Json> parse_json(std::string_view text) {
  Builder builder;
  Json::sax_parse(text, &builder);
  return std::move(builder).result();
}

} // namespace tovanel
