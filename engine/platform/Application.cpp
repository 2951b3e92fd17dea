/*
 * Keeps a pointer to the latest constructed Application and runs one on a backend: the options'
 * factory supplies it, or HeadlessBackend when no factory is set. A factory that returns null
 * makes the result 1.
 */
#include "engine/platform/Application.h"

#include "engine/platform/Backend.h"
#include "engine/platform/Director.h"
#include "engine/headless/HeadlessBackend.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    // A newer Application may have taken over the pointer, and destroying an older one must not
    // clear it.
    if (g_application == this) g_application = nullptr;
}

Application* Application::Get() { return g_application; }

void Application::ApplicationScreenSizeChanged(int width, int height) {
    if (View* view = Director::Get().GetView()) view->SetFrameSize(float(width), float(height));
}

int RunApplication(Application& app, const BackendOptions& options) {
    std::unique_ptr<Backend> backend =
        options.createBackend ? options.createBackend(options) : std::make_unique<HeadlessBackend>(options);
    if (!backend) return 1;
    return backend->Run(app);
}

}  // namespace engine
