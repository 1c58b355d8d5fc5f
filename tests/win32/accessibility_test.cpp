// What a screen reader finds in the Windows window: the chat view, the input
// line and the button, each asked for its accessible object as Narrator and
// NVDA ask, answer with a Russian name and a description of their own, and
// keep the system's roles and text.
#include <gtest/gtest.h>

#include <oleacc.h>

#include "window_harness.h"

namespace besedka::win32_test {
namespace {

struct Accessible {
  explicit Accessible(HWND control) {
    result = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&object));
  }
  ~Accessible() {
    if (object != nullptr) object->Release();
  }
  std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object == nullptr || FAILED((object->*get)(self, &text)) || text == nullptr) return L"";
    std::wstring copy(text, SysStringLen(text));
    SysFreeString(text);
    return copy;
  }
  long Role() const {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    if (object == nullptr || FAILED(object->get_accRole(self, &role)) || role.vt != VT_I4) return 0;
    return role.lVal;
  }
  IAccessible* object = nullptr;
  HRESULT result = E_FAIL;
};

TEST(AccessibilityTest, ControlsCarryTheirRussianNamesAndDescriptions) {
  OleInitialize(nullptr);
  {
    Harness h;
    h.Show();
    const struct {
      HWND control;
      std::wstring name;
      // 0: whatever the system gives (Wine's standard object has no role of
      // its own for a rich edit or a button; Windows' does).
      long role;
    } kControls[] = {
        {h.Chat(), Wide("Разговор"), 0},
        {h.Input(), Wide("Ваша фраза"), ROLE_SYSTEM_TEXT},
        {h.Button(), Wide("Сказать"), 0},
    };
    for (const auto& control : kControls) {
      const Accessible accessible(control.control);
      ASSERT_NE(accessible.object, nullptr) << std::hex << accessible.result;
      EXPECT_EQ(accessible.Text(&IAccessible::get_accName), control.name);
      const std::wstring description = accessible.Text(&IAccessible::get_accDescription);
      EXPECT_FALSE(description.empty());
      EXPECT_NE(description, control.name);
      if (control.role != 0) {
        EXPECT_EQ(accessible.Role(), control.role);
      }
    }

    // The input line's value is its text, as the system's own object gives it.
    Type(h.Input(), Wide("привет"));
    EXPECT_EQ(Accessible(h.Input()).Text(&IAccessible::get_accValue), Wide("привет"));
  }
  OleUninitialize();
}

}  // namespace
}  // namespace besedka::win32_test
