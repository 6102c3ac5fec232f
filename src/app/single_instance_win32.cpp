// The single-instance handshake of Windows: a running instance owns a hidden top-level window of
// the class "Pale Lumen Vista"; a newer one finds it with FindWindowA and sends it WM_CLOSE.
#include "app/single_instance.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/platform_services.h"

namespace plv {

namespace {

constexpr char kWindowClass[] = "Pale Lumen Vista";
constexpr DWORD kPassPauseMs = 700;

// The window keeps a pointer to its listener's close handler.
LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == WM_CLOSE) {
    // The close request of a newer instance: the program ends; the window goes with
    // StopListening (or with the process).
    auto* on_close = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (on_close != nullptr && *on_close) (*on_close)();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterListenerClass(HINSTANCE instance) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = ListenerProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

struct SingleInstance::TListener {
  HWND window = nullptr;
  std::function<void()> on_close;
};

SingleInstance::SingleInstance() : listener_(std::make_unique<TListener>()) {}

SingleInstance::~SingleInstance() { StopListening(); }

void SingleInstance::CloseRunningInstances() {
  // No limit on the passes: an instance that never closes keeps this one waiting here.
  int passes = 0;
  while (HWND other = FindWindowA(kWindowClass, nullptr)) {
    ++passes;
    SendMessageA(other, WM_CLOSE, 0, 0);
    ProcessMessages();
    Sleep(kPassPauseMs);
  }
  if (std::getenv("PLV_ECHO_SINGLE_INSTANCE") != nullptr) {
    std::fprintf(stderr, "single instance: %d passes waiting for running instances to close\n", passes);
  }
}

bool SingleInstance::Listen(std::function<void()> on_close) {
  listener_->on_close = std::move(on_close);
  if (listener_->window != nullptr) return true;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterListenerClass(instance)) return false;
  // A hidden top-level window (FindWindow finds no message-only window), never shown.
  listener_->window = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, kWindowClass, WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, instance, &listener_->on_close);
  return listener_->window != nullptr;
}

void SingleInstance::StopListening() {
  if (listener_->window == nullptr) return;
  DestroyWindow(listener_->window);
  listener_->window = nullptr;
}

}  // namespace plv
