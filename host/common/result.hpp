#pragma once
// A value or an error text. Errors carry the system's exact texts.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tovanel {

struct Error {
  std::string text;
};

template <class T> class Result {
public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).text; }

private:
  std::variant<T, Error> v_;
};

/// Nothing on success (`return {};`), or an error text.
template <> class Result<void> {
public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_->text; }

private:
  std::optional<Error> error_;
};

} // namespace tovanel
