#pragma once
// The floor both HTTP benchmarks hold the facility against: one plain libcurl
// GET per iteration on a fresh connection, closed afterwards, as the facility
// makes its requests, with nothing else around it.
#include <string>

#include <benchmark/benchmark.h>

namespace tovanel::http::bench {

/// Times plain GETs of `url`; stops with an error unless each answers `body`.
void plain_curl_requests(benchmark::State& state, const std::string& url, const std::string& body);

} // namespace tovanel::http::bench
