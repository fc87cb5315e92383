/*
 * Runs one GET per benchmark iteration on a new easy handle, gathers the body through a write
 * callback and compares it with the expected text. A failed transfer or a differing body stops the
 * benchmark, so a wrong answer is not counted as a fast one.
 */
#include "host/http/bench/plain_curl.hpp"

#include <curl/curl.h>

namespace tovanel::http::bench {
namespace {

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  // libcurl takes a smaller count as a write error and ends the transfer.
  return size * count;
}

} // namespace

void plain_curl_requests(benchmark::State& state, const std::string& url, const std::string& body) {
  for (auto _ : state) {
    std::string received;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK || received != body) {
      state.SkipWithError("the plain request failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace tovanel::http::bench
