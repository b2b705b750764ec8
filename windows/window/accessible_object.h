#pragma once
// The common part of the window's objects for screen readers (MSAA IAccessible): COM's
// reference counting, the checks of every call's arguments, and answers taken from a few plain
// functions that each object gives. Child 0 is the object itself, 1 to childCount() its children.

#include <windows.h>
#include <oleacc.h>

#include <optional>
#include <string>

namespace battues::win32 {

// The words of every default action: what a press does.
inline constexpr const wchar_t* press_action = L"Appuyer";

class AccessibleObject : public IAccessible {
public:
    AccessibleObject() = default;
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // The window is gone: every later call says the object is no longer connected (a screen
    // reader may hold it longer than the window lives).
    void disconnect() { connected_ = false; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients use the IAccessible calls.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

protected:
    virtual ~AccessibleObject() = default;

    virtual IAccessible* parentObject() = 0;
    virtual long childCount() { return 0; }
    // Child `child` as an object of its own, or nothing when it is a simple element.
    virtual IAccessible* childObject(long) { return nullptr; }
    virtual std::wstring name(long child) = 0;
    virtual long role(long child) = 0;
    virtual long state(long child) = 0;
    // On the screen, in pixels; nothing when it is not shown.
    virtual std::optional<RECT> screenRect(long child) = 0;
    virtual std::wstring keyboardShortcut(long) { return {}; }
    // What a screen reader tells after the name, on request too ("where am I"); empty: none.
    virtual std::wstring description(long) { return {}; }
    // Whether `child` has a default action (a press); it then runs with doDefaultAction.
    virtual bool hasDefaultAction(long) { return false; }
    virtual void doDefaultAction(long) {}
    // The child that has the keyboard focus, 0 for the object itself, or nothing.
    virtual std::optional<long> focusedChild() { return std::nullopt; }
    // The child at a screen point, 0 for the object itself, or nothing when outside.
    virtual std::optional<long> childAt(POINT screen);

private:
    // The child a VARIANT names, or nothing when it names none of this object's.
    std::optional<long> childOf(const VARIANT& child);

    LONG references_ = 1;
    bool connected_ = true;
};

// An object's reference for COM: AddRef'd, so that the one who asked may release it.
template <typename Object>
HRESULT handOut(Object* object, IDispatch** out) {
    *out = nullptr;
    if (object == nullptr) return S_FALSE;
    object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace battues::win32
