/*
 * Encodes small pictures in memory or to disk, decodes them again and compares the pixels. PNG has
 * to come back byte for byte, while JPEG is held only to a tolerance and to losing its alpha. The
 * last test feeds broken input and checks that the image ends up empty with one log line naming
 * the source.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "../TestFolders.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// An empty name means that no folder could be made, and /tmp/ stands in. Callers append file names
// directly, so the result must end in a slash.
std::string MakeTempDir() {
    const std::string dir = MakeTempFolderUntilExit("spanwise-image");
    return dir.empty() ? std::string("/tmp/") : dir;
}

// 3 × 2 picture: red, green, blue / white, half-transparent black, transparent.
std::vector<uint8_t> Fixture() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 128, 0, 0, 0, 0};
}

// The fixture mixes opaque, half and fully transparent pixels, so lost alpha or changed colour
// under zero alpha would show in the byte comparison.
TEST(ImageTest, PngRoundTripKeepsPixelsAndAlpha) {
    std::vector<uint8_t> rgba = Fixture(), png;
    ASSERT_TRUE(Image::EncodePng(rgba.data(), 3, 2, png));
    EXPECT_EQ(Image::DetectFormat(png.data(), png.size()), Image::EFormat::PNG);
    Image image;
    ASSERT_TRUE(image.InitWithData(png.data(), png.size()));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetData(), rgba);
    EXPECT_EQ(image.GetPixel(0, 0), 0xff0000ffu);
    // Pixels are packed as red, green, blue, alpha from the high byte down: black with alpha 128
    // reads 0x00000080.
    EXPECT_EQ(image.GetPixel(1, 1), 0x00000080u);
    // Column 3 lies just outside a width of 3, and reading there gives 0.
    EXPECT_EQ(image.GetPixel(3, 0), 0u);
}

// Every level of transparency comes back as white with that alpha.
TEST(ImageTest, WhitePngKeepsEveryAlphaLevel) {
    std::vector<uint8_t> alpha(256 * 4);
    // 7 shares no factor with 256, so each run of 256 entries holds every level once, in the order
    // 0, 7, 14 and so on. The 1024 entries fill 64 × 16.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t((i * 7) % 256);
    std::vector<uint8_t> rgba, white;
    for (uint8_t a : alpha) rgba.insert(rgba.end(), {255, 255, 255, a});
    ASSERT_TRUE(Image::EncodeWhitePng(alpha.data(), 64, 16, white, 9));
    Image image;
    ASSERT_TRUE(image.InitWithData(white.data(), white.size()));
    ASSERT_EQ(image.GetWidth(), 64);
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetData(), rgba);
    EXPECT_FALSE(Image::EncodeWhitePng(nullptr, 64, 16, white));
}

// The input alpha is 10, so reading 255 back shows that JPEG dropped it and the decoder filled in
// opaque.
TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    // A flat 16 × 16 colour survives JPEG almost exactly.
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 10;
    }
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(Image::EncodeJpeg(rgba.data(), 16, 16, 95, jpeg));
    Image image;
    ASSERT_TRUE(image.InitWithData(jpeg.data(), jpeg.size()));
    EXPECT_EQ(image.GetSourceFormat(), Image::EFormat::JPEG);
    EXPECT_FALSE(image.HasAlpha());
    ASSERT_EQ(image.GetWidth(), 16);
    // Pixel (8, 8), well inside the picture: index 8 * 16 + 8 = 136, which is byte 544.
    const uint8_t* p = &image.GetData()[(8 * 16 + 8) * 4];
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[2], 50, 3);
    EXPECT_EQ(p[3], 255);
}

// The extension picks the format whatever its case, as image.JPG shows. An unknown one makes the
// save return false and log the full path.
TEST(ImageTest, SaveByExtensionAndReadBack) {
    std::string dir = MakeTempDir();
    Image image;
    std::vector<uint8_t> rgba = Fixture();
    ASSERT_TRUE(image.InitWithRawData(rgba.data(), 3, 2));
    ASSERT_TRUE(image.SaveToFile(dir + "shot.png"));
    ASSERT_TRUE(image.SaveToFile(dir + "image.JPG"));
    Image png, jpg;
    ASSERT_TRUE(png.InitWithFile(dir + "shot.png"));
    EXPECT_EQ(png.GetData(), rgba);
    ASSERT_TRUE(jpg.InitWithFile(dir + "image.JPG"));
    EXPECT_EQ(jpg.GetSourceFormat(), Image::EFormat::JPEG);
    LogCapture log;
    EXPECT_FALSE(image.SaveToFile(dir + "shot.bmp"));
    EXPECT_TRUE(log.Contains("unknown image extension " + dir + "shot.bmp"));
}

// Every case must fail in its own way, which the expected message tells apart.
TEST(ImageTest, DamagedInputIsLoggedAndLeavesImageEmpty) {
    std::vector<uint8_t> rgba = Fixture(), png, jpeg;
    ASSERT_TRUE(Image::EncodePng(rgba.data(), 3, 2, png));
    ASSERT_TRUE(Image::EncodeJpeg(rgba.data(), 3, 2, 90, jpeg));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so 40 bytes stop inside the next
    // chunk: the format is still recognised and the failure comes from decoding.
    std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + 40);
    std::vector<uint8_t> truncatedJpeg(jpeg.begin(), jpeg.begin() + 30);
    std::vector<uint8_t> hugePng = png;
    // Bytes 16 to 19 hold the width, high byte first. Setting byte 17 adds 65536 to the 3 already
    // there.
    hugePng[17] = 0x01;  // width 65539 in the IHDR chunk, with its CRC made right again
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right behind them at 29. With a stale one the decoder could reject the file for
    // damage before its size mattered.
    uLong crc = crc32(0, hugePng.data() + 12, 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = uint8_t(crc >> (24 - 8 * i));
    std::vector<Case> cases = {
        {"empty", {}, "unknown image format empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "unknown image format text"},
        {"truncated png", truncatedPng, "could not decode png truncated png"},
        {"truncated jpeg", truncatedJpeg, "could not decode jpeg truncated jpeg"},
        {"huge png", hugePng, "image too large huge png"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one message from including earlier cases.
        LogCapture log;
        Image image;
        // The image starts out holding a valid picture, so the checks below show that a failed
        // load clears the old pixels and does not just leave a new object empty.
        ASSERT_TRUE(image.InitWithRawData(rgba.data(), 3, 2));
        EXPECT_FALSE(image.InitWithData(c.bytes.data(), c.bytes.size(), c.name)) << c.name;
        EXPECT_FALSE(image.IsValid()) << c.name;
        EXPECT_TRUE(image.GetData().empty()) << c.name;
        EXPECT_EQ(log.CountContaining(c.message), 1) << c.name;
    }
    LogCapture log;
    Image missing;
    EXPECT_FALSE(missing.InitWithFile("no/such/picture.png"));
    EXPECT_TRUE(log.Contains("could not read image no/such/picture.png"));
}

}  // namespace
