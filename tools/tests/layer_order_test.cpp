// The root CMakeLists.txt adds the folders in layer order: each needs only
// what comes before it. No production source (tests, test helpers,
// benchmarks and fuzz targets aside) includes a header of a later folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = VZ_SOURCE_DIR;

// The folders of the root CMakeLists.txt, in the order it adds them.
std::vector<std::string> layerOrder() {
  std::ifstream in(kRoot / "CMakeLists.txt");
  const std::regex add(R"(^\s*add_subdirectory\((\S+)\))");
  std::vector<std::string> order;
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, add)) order.push_back(m[1]);
  return order;
}

bool isProduction(const fs::path& relative) {
  static const std::set<std::string> kAside = {"tests", "testing", "bench", "fuzz"};
  for (const auto& part : relative.parent_path())
    if (kAside.count(part.string()) != 0) return false;
  return true;
}

class Layers {
 public:
  explicit Layers(std::vector<std::string> order) : _order(std::move(order)) {}

  // The position of the folder that holds `relative` (the longest match).
  std::optional<std::size_t> of(const std::string& relative) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < _order.size(); ++i) {
      const std::string& folder = _order[i];
      const bool inside = relative.compare(0, folder.size() + 1, folder + "/") == 0;
      if (inside && (!best || folder.size() > _order[*best].size())) best = i;
    }
    return best;
  }
  const std::string& name(std::size_t layer) const { return _order[layer]; }

 private:
  std::vector<std::string> _order;
};

struct Tree {
  std::multimap<std::string, std::string> headers;  // file name -> path from the root
  std::vector<std::string> sources;                 // production sources and headers
};

Tree readTree() {
  Tree tree;
  static const std::set<std::string> kSkipped = {"build", "out", ".git"};
  for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), kRoot);
    if (it->is_directory() && it.depth() == 0 && kSkipped.count(relative.string()) != 0) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string ext = relative.extension().string();
    if (ext == ".h") tree.headers.emplace(relative.filename().string(), relative.string());
    if ((ext == ".h" || ext == ".cpp") && isProduction(relative)) tree.sources.push_back(relative.string());
  }
  return tree;
}

TEST(LayerOrder, NoProductionIncludeRunsUpTheLayers) {
  const Layers layers(layerOrder());
  ASSERT_GT(layers.of("engines/orrin/Orrin.cpp").value_or(0), layers.of("kobase/koObject.h").value_or(0));
  const Tree tree = readTree();
  ASSERT_FALSE(tree.sources.empty());

  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> upward;
  for (const std::string& source : tree.sources) {
    const auto layer = layers.of(source);
    if (!layer) continue;
    std::ifstream in(kRoot / source);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (line.find("include") == std::string::npos || !std::regex_search(line, m, include)) continue;
      const std::string name = m[1];
      if (fs::exists((kRoot / source).parent_path() / name)) continue;
      // The headers of that name; generated ones (in the build) are not here.
      std::optional<std::size_t> lowest;
      const auto [first, last] = tree.headers.equal_range(fs::path(name).filename().string());
      for (auto h = first; h != last; ++h) {
        const auto at = layers.of(h->second);
        if (at && (!lowest || *at < *lowest)) lowest = at;
      }
      if (lowest && *lowest > *layer) upward.push_back(source + " includes " + name + " of " + layers.name(*lowest));
    }
  }
  EXPECT_TRUE(upward.empty()) << ::testing::PrintToString(upward);
}

}  // namespace
