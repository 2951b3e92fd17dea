#pragma once
// The game object on the headless backend with the software renderer, so a test can look at the
// frame's pixels and, for a look by hand, write it as a PNG into the folder SPANWISE_SHOT_DIR names.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/SpanGameFixture.h"
#include "engine/render/Image.h"
#include "engine/headless/SoftwareRenderer.h"

class DrawnSpanGameFixture : public SpanGameFixture {
protected:
    void LaunchDrawn(int width, int height) {
        Launch(width, height, &renderer);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunToGameMode());
    }
    void Photograph(const char* name) {
        const char* dir = std::getenv("SPANWISE_SHOT_DIR");
        if (dir == nullptr || *dir == '\0') return;
        std::vector<uint8_t> png;
        if (engine::Image::EncodePng(renderer.GetFramePixels().data(), renderer.GetFrameWidth(),
                                     renderer.GetFrameHeight(), png)) {
            engine::FileUtils::Get().WriteDataToFile(png, std::string(dir) + "/" + name);
        }
    }

    engine::SoftwareRenderer renderer;
};
