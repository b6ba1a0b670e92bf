// The console keeps the user's history in the desktop's configuration
// folder, and Qt's file dialogs keep their state there too: these tests give
// the process a scratch folder of its own, set before anything reads it, so
// that they never read or write the machine's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testconsole::test {
namespace {

class ScratchConfigHome {
public:
    ScratchConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelvik-config-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a scratch configuration folder\n");
            std::abort();
        }
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~ScratchConfigHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

const ScratchConfigHome scratchConfigHome;

}  // namespace
}  // namespace testconsole::test
