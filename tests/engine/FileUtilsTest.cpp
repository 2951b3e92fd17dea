#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/FileUtils.h"
#include "tests/TestFolders.h"

using namespace engine;

namespace {

// Points the default writable folder at `path` for the life of the object.
class ScopedDataDir {
public:
    explicit ScopedDataDir(const std::string& path) {
        const char* old = std::getenv("SPANWISE_DATA_DIR");
        _had = old != nullptr;
        if (old) _old = old;
        setenv("SPANWISE_DATA_DIR", path.c_str(), 1);
    }
    ~ScopedDataDir() {
        if (_had)
            setenv("SPANWISE_DATA_DIR", _old.c_str(), 1);
        else
            unsetenv("SPANWISE_DATA_DIR");
    }

private:
    bool _had = false;
    std::string _old;
};

}  // namespace

TEST(FileUtils, AskingForTheWritableFolderCreatesNothingTheFirstWriteMakesIt) {
    ScopedTempFolder temp;
    ASSERT_TRUE(temp.Made());
    ScopedFilePaths paths;
    FileUtils& files = FileUtils::Get();
    files.SetWritablePath("");
    const std::string folder = temp.Path() + "data/";
    ScopedDataDir dataDir(folder);
    EXPECT_EQ(files.GetWritablePath(), folder);
    EXPECT_FALSE(files.IsDirectoryExist(folder));
    ASSERT_TRUE(files.WriteStringToFile("x", "first"));
    EXPECT_TRUE(files.IsFileExist(folder + "first"));
    // The same for a full path into the folder, as the save files write.
    std::string other = temp.Path() + "other/";
    ScopedDataDir otherDir(other);
    ASSERT_TRUE(files.WriteDataToFileAtomic({1, 2}, files.GetWritablePath() + "save"));
    EXPECT_TRUE(files.IsFileExist(other + "save"));
}
