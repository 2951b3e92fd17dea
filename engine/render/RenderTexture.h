#pragma once
// An off-screen image: a node subtree is drawn into the texture through the renderer's
// render-target calls, and the pixels can be saved as a JPEG or PNG file. One design unit is one
// pixel: world (0, 0)-(width, height) fills the texture. As a node it shows its texture.
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class RenderTexture : public Node {
public:
    ~RenderTexture() override;
    // Null (logged "invalid render texture size %dx%d") for a size outside 1..8192.
    static RenderTexture* Create(int width, int height);

    Texture2D* GetTexture() const { return _texture.Get(); }
    // The renderer to draw with (null: the director's).
    void SetRenderer(Renderer* renderer) { _renderer = renderer; }

    // Draws `node` as the scene walk would (its parents' transforms included) into the texture.
    void Render(Node* node, const Color4F& clear = Color4F(0, 0, 0, 0));
    void Begin(const Color4F& clear = Color4F(0, 0, 0, 0));
    void End();

    // JPEG or PNG by the extension; relative paths go to the writable folder. The callback (may
    // be empty) gets the result on the main thread in the next frame. False when writing failed.
    bool SaveToFile(const std::string& path, std::function<void(bool ok, const std::string& path)> callback = nullptr);

    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Renderer& _Renderer();
    RefPtr<Texture2D> _texture;
    Renderer* _renderer = nullptr;
    bool _begun = false;
};

}  // namespace engine
