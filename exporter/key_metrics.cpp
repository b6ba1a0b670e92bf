/*
 * Turns what the exporter has recorded per key into Prometheus metric families. KeyState::Record
 * updates the counters and keeps the snapshot of each complete walk; MetricFamilies then builds
 * every family empty in the order of the Family enum and lets AddKey append each key's samples, so
 * the samples of all keys sit together under each family name. Samples binds a label set to the
 * shared family vector and stamps it on each value it adds, so a key, a module and a host differ
 * only in their labels.
 */
#include "exporter/key_metrics.h"

#include "manager/core/node_text.h"

namespace exporter {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// Seconds since the system clock's epoch with the fraction kept: a time half a second past a whole
// second gives a value ending in .5.
double Seconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Adds samples to the families of one label set (a key, a module of it, or
// a host on a module).
class Samples {
public:
    Samples(std::vector<MetricFamily>& families, std::vector<ClientMetric::Label> labels)
        : families_(families), labels_(std::move(labels)) {}

    // The value goes to the counter or the gauge field by the family's type, and extra labels
    // follow the fixed ones: module info carries vendor_id, module, then open_mode.
    void Add(std::size_t family, double value, std::vector<ClientMetric::Label> extra = {}) {
        ClientMetric metric;
        metric.label = labels_;
        metric.label.insert(metric.label.end(), extra.begin(), extra.end());
        if (families_[family].type == MetricType::Counter)
            metric.counter.value = value;
        else
            metric.gauge.value = value;
        families_[family].metric.push_back(std::move(metric));
    }

private:
    // A reference: a Samples must not outlive the vector it was built on.
    std::vector<MetricFamily>& families_;
    std::vector<ClientMetric::Label> labels_;
};

// The families, in the order of the exposition.
enum Family : std::size_t {
    kUp,
    kLastSuccessTime,
    kLastSuccessDuration,
    kWalks,
    kWalkFailures,
    kExchanges,
    kFailedExchanges,
    kModuleInfo,
    kModuleConnections,
    kModuleMaxConnections,
    kConnectionProcesses,
    kConnectionUseState,
    kConnectionLastConnect,
    // Sizes the vector; a new family needs its enumerator before this one and an entry in
    // EmptyFamilies, or it stays a default family with no name.
    kFamilyCount
};

// Each family starts with no samples; only the name, help text and type are set here.
std::vector<MetricFamily> EmptyFamilies() {
    const auto gauge = MetricType::Gauge;
    const auto counter = MetricType::Counter;
    std::vector<MetricFamily> f(kFamilyCount);
    f[kUp] = {"kestrin_up",
              "Whether the last walk of the key was complete (1) or failed (0); 0 until the "
              "first walk ends.",
              gauge,
              {}};
    f[kLastSuccessTime] = {"kestrin_last_successful_walk_timestamp_seconds",
                           "When the last complete walk of the key ended, in seconds since "
                           "1970-01-01 00:00 UTC.",
                           gauge,
                           {}};
    f[kLastSuccessDuration] = {"kestrin_last_successful_walk_duration_seconds",
                               "How long the last complete walk of the key took.",
                               gauge,
                               {}};
    f[kWalks] = {"kestrin_walks_total", "Walks of the key that ended.", counter, {}};
    f[kWalkFailures] = {"kestrin_walk_failures_total",
                        "Walks of the key that failed: the key service was not found, the key "
                        "did not open, a query got no answer or the key's handle was refused.",
                        counter,
                        {}};
    f[kExchanges] = {"kestrin_walk_exchanges_total",
                     "Requests the walks of the key sent to the key service, find and open "
                     "included.",
                     counter,
                     {}};
    f[kFailedExchanges] = {"kestrin_walk_failed_exchanges_total",
                           "Requests of the walks of the key that got no answer.",
                           counter,
                           {}};
    f[kModuleInfo] = {"kestrin_module_info",
                      "A module of the key, with its open mode (shared or private); always 1.",
                      gauge,
                      {}};
    f[kModuleConnections] = {
        "kestrin_module_connections", "Client connections of the module.", gauge, {}};
    f[kModuleMaxConnections] = {
        "kestrin_module_max_connections", "Most client connections the module allows.", gauge, {}};
    f[kConnectionProcesses] = {"kestrin_connection_processes",
                               "Processes of the host that share its connection to the module.",
                               gauge,
                               {}};
    f[kConnectionUseState] = {"kestrin_connection_use_state",
                              "Use state of the host's connection to the module (nonzero: in "
                              "use).",
                              gauge,
                              {}};
    f[kConnectionLastConnect] = {"kestrin_connection_last_connect_timestamp_seconds",
                                 "When the host last connected to the module, in seconds since "
                                 "1970-01-01 00:00 UTC.",
                                 gauge,
                                 {}};
    return f;
}

void AddKey(const KeyState& key, std::vector<MetricFamily>& families) {
    Samples keySamples(families, {{"vendor_id", key.vendorId}});
    keySamples.Add(kUp, key.up ? 1 : 0);
    // A key with no complete walk yet has no timestamp or duration samples at all, rather than a
    // 0.
    if (key.lastSuccess) {
        keySamples.Add(kLastSuccessTime, Seconds(*key.lastSuccess));
        keySamples.Add(kLastSuccessDuration,
                       std::chrono::duration<double>(key.lastSuccessDuration).count());
    }
    keySamples.Add(kWalks, static_cast<double>(key.walks));
    keySamples.Add(kWalkFailures, static_cast<double>(key.walkFailures));
    keySamples.Add(kExchanges, static_cast<double>(key.exchanges));
    keySamples.Add(kFailedExchanges, static_cast<double>(key.failedExchanges));

    // Module and host samples come from the last complete walk, so after a failed walk they still
    // read its values while kUp reads 0.
    for (const ModuleUsage& m : key.lastGood.modules) {
        Samples moduleSamples(families,
                              {{"vendor_id", key.vendorId}, {"module", std::to_string(m.module)}});
        moduleSamples.Add(kModuleInfo, 1, {{"open_mode", m.shared ? "shared" : "private"}});
        moduleSamples.Add(kModuleConnections, m.currentConnections);
        moduleSamples.Add(kModuleMaxConnections, m.maxConnections);
    }
    for (const HostConnection& c : key.lastGood.connections) {
        // Each host is told apart by vendor id, module number in decimal and the text form of its
        // adapter address.
        Samples hostSamples(families, {{"vendor_id", key.vendorId},
                                       {"module", std::to_string(c.module)},
                                       {"address", manager::AdapterAddressText(c.adapterAddress)}});
        hostSamples.Add(kConnectionProcesses, static_cast<double>(c.processCount));
        hostSamples.Add(kConnectionUseState, c.useState);
        hostSamples.Add(kConnectionLastConnect, c.lastConnectTime);
    }
}

}  // namespace

// Every walk is counted and adds its exchanges, failed or not: two complete walks and one failed
// give walks 3 and walkFailures 1, with up taken from the last of them.
void KeyState::Record(KeyReading reading, std::chrono::system_clock::time_point end,
                      std::chrono::steady_clock::duration took) {
    ++walks;
    exchanges += reading.exchanges;
    failedExchanges += reading.failedExchanges;
    // Set before the early return, so a failed walk shows 0 while lastSuccess and lastGood keep
    // the previous complete walk.
    up = reading.complete;
    if (!reading.complete) {
        ++walkFailures;
        return;
    }
    lastSuccess = end;
    lastSuccessDuration = took;
    // reading is taken by value, so its snapshot can be moved in.
    lastGood = std::move(reading.snapshot);
}

std::vector<MetricFamily> MetricFamilies(const std::vector<KeyState>& keys) {
    std::vector<MetricFamily> families = EmptyFamilies();
    for (const KeyState& key : keys)
        AddKey(key, families);
    return families;
}

}  // namespace exporter
