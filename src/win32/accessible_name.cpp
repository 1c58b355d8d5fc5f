// The accessible object of a control, named: the system's standard object
// wrapped, with the name and description answered here.
#include "win32/accessible_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <utility>

// The interfaces' identifiers are taken with __uuidof: MinGW's oleacc import
// library also names IID_IAccessible, as an import that is not the GUID,
// and would win over libuuid's when linked first.

namespace besedka {
namespace {

// The pair of texts for one control. One heap copy belongs to the control's subclass and is
// overwritten when the names change; every accessible object handed out takes its own copy of
// that.
struct Names {
  std::wstring name;
  std::wstring description;
};

// Gives the caller a fresh BSTR, which by COM rules the caller frees. The length is passed
// explicitly, so an empty text yields an empty string with S_OK, and a null result can only mean
// that the allocation failed.
HRESULT Answer(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A child argument means the control itself when it is the integer CHILDID_SELF, which is 0; a
// VT_I4 of 3 means the third part and goes to the standard object. The type is tested first
// because lVal holds a meaningful value only for VT_I4.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard accessible object with two answers of its own. The system's
// object keeps answering for children (a rich edit's or a button's parts).
class NamedAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to standard without an AddRef; the destructor gives it back.
  NamedAccessible(IAccessible* standard, Names names)
      : standard_(standard), names_(std::move(names)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    // The interfaces form a single inheritance chain, so one pointer serves for all three. The new
    // pointer counts as a reference, hence the AddRef before returning.
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // No other: handing out the standard object's would let COM marshal
    // that object in place of this one.
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists after delete this. The
    // interlocked calls keep it right when references are dropped on different threads.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) override {
    return standard_->Invoke(member, id, locale, flags, params, result, exception,
                             argument_error);
  }

  // IAccessible: the two answers of ours, the rest the standard object's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (IsSelf(child)) return Answer(names_.name, name);
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (IsSelf(child)) return Answer(names_.description, description);
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  // Child objects come back as the standard object makes them, without this wrapper.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    return standard_->get_accChild(child, dispatch);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  // Passed on like the rest; names_ is const, so a name put here does not alter what get_accName
  // answers for the control itself.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can end only through Release and never on the stack or by an
  // outside delete.
  ~NamedAccessible() { standard_->Release(); }

  IAccessible* standard_;  // owned: one reference
  // A copy: a screen reader may hold the object after the control is gone.
  const Names names_;
  // Starts at 1 for the creator, which must call Release once when it is done with the object.
  LONG references_ = 1;
};

// The procedure and this number together identify the subclass, so setting and removing it must
// use the same pair.
constexpr UINT_PTR kSubclassId = 0x6E616D65;  // "name"
// The control's names, found again when they change.
constexpr wchar_t kNamesProperty[] = L"BesedkaAccessibleNames";

// Stands in front of the control's own window procedure. It answers requests for the client area's
// accessible object, frees the names when the window ends, and passes everything else down the
// chain. The data argument is the heap Names that GiveAccessibleName attached.
LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR /*id*/, DWORD_PTR data) {
  auto* names = reinterpret_cast<Names*>(data);
  // Only the low 32 bits of lparam are compared: OBJID_CLIENT is -4 as a LONG, and a 64-bit lparam
  // may carry it as 0x00000000FFFFFFFC, which would not equal -4 without the cast.
  if (message == WM_GETOBJECT && static_cast<LONG>(lparam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    // If the standard object cannot be made, the message falls through to DefSubclassProc and the
    // control answers for itself.
    if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(standard, *names);
      const LRESULT result = LresultFromObject(__uuidof(IAccessible), wparam, named);
      // LresultFromObject takes whatever references it needs, so the creator's own is dropped
      // here. If it failed, this frees the wrapper and, with it, the standard object.
      named->Release();
      return result;
    }
  }
  // The last message a window receives, so the names can go. The subclass and the property are
  // detached first, so that nothing can reach the names once they are deleted; DefSubclassProc
  // still hands the message on to the control.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, NamedControlProc, kSubclassId);
    RemovePropW(control, kNamesProperty);
    const LRESULT result = DefSubclassProc(control, message, wparam, lparam);
    delete names;
    return result;
  }
  return DefSubclassProc(control, message, wparam, lparam);
}

}  // namespace

void GiveAccessibleName(HWND control, std::wstring name, std::wstring description) {
  // A control named before is already subclassed. Its Names are overwritten in place, because the
  // subclass holds their address; accessible objects handed out earlier keep the old texts.
  if (auto* named = static_cast<Names*>(GetPropW(control, kNamesProperty))) {
    *named = Names{std::move(name), std::move(description)};
    return;
  }
  auto names = std::make_unique<Names>(Names{std::move(name), std::move(description)});
  // The unique_ptr still owns the names here, so they are freed if the subclass cannot be set.
  // Once it is set, ownership passes to the window and ends at WM_NCDESTROY.
  if (SetWindowSubclass(control, NamedControlProc, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(names.get()))) {
    SetPropW(control, kNamesProperty, names.release());
  }
}

}  // namespace besedka
