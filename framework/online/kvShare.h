#pragma once
// Sharing through the platform host: a text, and optionally a picture of a node drawn off-screen.
#include <string>

#include "framework/core/kvManager.h"

namespace engine {
class Node;
}

class kvShare : public kvManager {
public:
    kvShare();
    ~kvShare() override;

    // With a node (and outside an instant app) the node is drawn at the screen's size and saved
    // as "image.jpg" in the cache folder; "share" is sent once the file is written, the next
    // frame. Otherwise, or when the picture cannot be made, "share" goes with the text alone.
    void Share(const std::string& text, engine::Node* node = nullptr);

    static constexpr const char* IMAGE_NAME = "image.jpg";
    static kvShare* Get;
};
