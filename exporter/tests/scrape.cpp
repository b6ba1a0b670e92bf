/*
 * Fetches a page from the exporter over loopback with libcurl, as a Prometheus server would, and
 * splits exposition text into samples. If the transfer fails, ScrapeMetrics sets only the error
 * text and leaves status at 0; otherwise it fills in status, content type and body. Samples keys
 * each line by everything before its last space.
 */
#include "exporter/tests/scrape.h"

#include <curl/curl.h>

#include <cstdlib>
#include <sstream>

namespace exporter::test {
namespace {

// This is libcurl's write callback: returning the full count tells curl that every byte was taken,
// and any other count would abort the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

}  // namespace

Scrape ScrapeMetrics(std::uint16_t port, std::chrono::milliseconds timeout,
                     const std::string& path) {
    Scrape scrape;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // This stops curl from using signals for its timeouts, since those are not usable in a process
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // What Prometheus asks for: the text format, compressed; curl unpacks it.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_slist* headers =
        curl_slist_append(nullptr, "Accept: text/plain;version=0.0.4;q=0.5,*/*;q=0.1");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &scrape.body);
    if (const CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
        scrape.error = curl_easy_strerror(code);
    } else {
        // An HTTP error status such as 404 also comes here, because curl_easy_perform succeeds on
        // any answer.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &scrape.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        scrape.contentType = type != nullptr ? type : "";
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return scrape;
}

std::map<std::string, double> Samples(const std::string& exposition) {
    std::map<std::string, double> samples;
    std::istringstream lines(exposition);
    std::string line;
    while (std::getline(lines, line)) {
        // The value follows the last space. For example, "up{job=\"a b\"} 1" is keyed as
        // "up{job=\"a b\"}" with the value 1.
        const std::size_t space = line.rfind(' ');
        // Blank lines and # lines carry no sample, so they are skipped. If a series appears twice,
        // its later value replaces the earlier one.
        if (line.empty() || line.front() == '#' || space == std::string::npos)
            continue;
        samples[line.substr(0, space)] = std::strtod(line.c_str() + space + 1, nullptr);
    }
    return samples;
}

}  // namespace exporter::test
