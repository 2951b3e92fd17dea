/*
 * Sends a text to the platform host's share message, with the path of a rendered picture when a
 * node is given. The picture path runs in two stages: Share draws the node and starts the file
 * write, and the completion callback sends the message. Without a node or a render target the text
 * goes out at once.
 */
#include "framework/online/kvShare.h"

#include <cmath>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTexture.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvSingleton.h"

kvShare* kvShare::Get = nullptr;

kvShare::kvShare() { kvRegisterSingleton(Get, this, "kvShare"); }

kvShare::~kvShare() { kvUnregisterSingleton(Get, this); }

void kvShare::Share(const std::string& text, engine::Node* node) {
    if (node == nullptr || kvGame::_googleplay_instant) {
        kvGame::CallToPlatform("share", text);
        return;
    }
    engine::Size size = engine::Director::Get().GetVisibleSize();
    // The game's own frame size takes precedence once it is known; until then the visible size
    // stands in.
    if (kvGraphics::Get != nullptr && kvGraphics::Get->_frameSize.width > 0) size = kvGraphics::Get->_frameSize;
    engine::RenderTexture* target =
        engine::RenderTexture::Create(int(std::lround(size.width)), int(std::lround(size.height)));
    if (target == nullptr) {
        kvGame::CallToPlatform("share", text);
        return;
    }
    target->Render(node);
    std::string folder = kvGame::_cache_dir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The text is captured by value because the callback runs after Share has returned.
    if (!target->SaveToFile(folder + IMAGE_NAME, [text](bool ok, const std::string& path) {
            if (ok) {
                kvGame::CallToPlatform("share", {text, path});
            } else {
                kvGame::CallToPlatform("share", text);
            }
        })) {
        KV_LOG("kvShare", "could not write the picture to share");
    }
}
