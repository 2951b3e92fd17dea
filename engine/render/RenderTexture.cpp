/*
 * Draws nodes into an off-screen texture, shows that texture as a node, and saves it as a picture.
 * Begin and End bracket the drawing on the chosen renderer, and Render wraps one subtree in such a
 * pair. SaveToFile has the renderer read the target back, then goes through Image to encode the
 * pixels.
 */
#include "engine/render/RenderTexture.h"

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Defined here because the header only forward-declares Texture2D, which the RefPtr member needs
// complete.
RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1 || width > Image::MAX_SIDE || height > Image::MAX_SIDE) {
        LogWarning("engine", "invalid render texture size %dx%d", width, height);
        return nullptr;
    }
    // Qualified, as the class's own Create would otherwise hide the function template.
    RenderTexture* rt = engine::Create<RenderTexture>();
    rt->_texture = RefPtr<Texture2D>::Adopt(
        new Texture2D(std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0), width, height, true));
    rt->SetContentSize(Size(float(width), float(height)));
    return rt;
}

// Looked up on each call, so SetRenderer must not be used between Begin and End, or the two would
// reach different renderers.
Renderer& RenderTexture::_Renderer() { return _renderer ? *_renderer : Director::Get().GetRenderer(); }

void RenderTexture::Begin(const Color4F& clear) {
    if (_begun) return;
    _begun = true;
    _Renderer().BeginRenderTarget(*_texture, clear, AffineTransform::IDENTITY);
}

// Without an open Begin this does nothing.
void RenderTexture::End() {
    if (!_begun) return;
    _begun = false;
    _Renderer().EndRenderTarget();
    _Changed();
}

void RenderTexture::Render(Node* node, const Color4F& clear) {
    if (!node) return;
    Begin(clear);
    Node* parent = node->GetParent();
    // Starting from the parent's world transform keeps the node at its world position, so what
    // lies outside (0, 0)-(width, height) misses the texture.
    node->Visit(_Renderer(), parent ? parent->GetNodeToWorldTransform() : AffineTransform::IDENTITY);
    End();
}

bool RenderTexture::SaveToFile(const std::string& path, std::function<void(bool, const std::string&)> callback) {
    // Texture pixels are premultiplied: undo it for PNG; JPEG has no alpha, so the premultiplied
    // colour is the image over black, which is what a viewer would show.
    _Renderer().ReadRenderTarget(*_texture);
    std::vector<uint8_t> rgba = _texture->GetPixels();
    bool jpeg = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".jpg") == 0 ||
                                     (path.size() >= 5 && path.compare(path.size() - 5, 5, ".jpeg") == 0));
    if (!jpeg)
        for (size_t i = 0; i < rgba.size(); i += 4) {
            unsigned a = rgba[i + 3];
            // Alpha 0 would divide by zero, and 255 changes nothing.
            if (a == 0 || a == 255) continue;
            // Rounded division: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The clamp catches
            // colours larger than their alpha.
            for (int k = 0; k < 3; ++k) rgba[i + k] = uint8_t(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
        }
    Image image;
    bool ok = image.InitWithRawData(rgba.data(), _texture->GetPixelsWide(), _texture->GetPixelsHigh()) &&
              image.SaveToFile(path);
    if (!ok) LogError("engine", "could not save render texture %s", path.c_str());
    if (callback) {
        std::string full = FileUtils::Get().IsAbsolutePath(path) ? path : FileUtils::Get().GetWritablePath() + path;
        // Captures copies, since the callback runs after this method has returned; it is told of
        // failures too.
        Director::Get().GetScheduler().PerformFunctionInMainThread([callback, ok, full] { callback(ok, full); });
    }
    return ok;
}

void RenderTexture::Draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Color4B c(GetDisplayedColor(), GetDisplayedOpacity());
    renderer.DrawQuad(_texture.Get(), MakeQuad(nodeToWorld, Rect(Vec2::ZERO, GetContentSize()), c));
}

}  // namespace engine
