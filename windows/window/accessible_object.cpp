#include <windows.h>
// The interfaces' identifiers defined here: MinGW's oleacc import library also names
// IID_IAccessible, as a DLL's import rather than the GUID, and linking it first gives garbage.
#include <initguid.h>
#include <oleacc.h>

#include "windows/window/accessible_object.h"

namespace battues::win32 {

namespace {

HRESULT text(const std::wstring& value, BSTR* out) {
    *out = nullptr;
    if (value.empty()) return S_FALSE;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT number(long value, VARIANT* out) {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

}  // namespace

HRESULT AccessibleObject::QueryInterface(REFIID id, void** object) {
    if (object == nullptr) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG AccessibleObject::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT AccessibleObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    return E_NOTIMPL;
}

std::optional<long> AccessibleObject::childOf(const VARIANT& child) {
    if (child.vt != VT_I4 || child.lVal < CHILDID_SELF || child.lVal > childCount())
        return std::nullopt;
    return child.lVal;
}

std::optional<long> AccessibleObject::childAt(POINT screen) {
    for (long child = 1; child <= childCount(); ++child) {
        const std::optional<RECT> area = screenRect(child);
        if (area && PtInRect(&*area, screen)) return child;
    }
    const std::optional<RECT> own = screenRect(CHILDID_SELF);
    if (own && PtInRect(&*own, screen)) return CHILDID_SELF;
    return std::nullopt;
}

HRESULT AccessibleObject::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    return handOut(parentObject(), parent);
}

HRESULT AccessibleObject::get_accChildCount(long* count) {
    if (count == nullptr) return E_POINTER;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    *count = childCount();
    return S_OK;
}

HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which || *which == CHILDID_SELF) return E_INVALIDARG;
    return handOut(childObject(*which), object);
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return text(this->name(*which), name);
}

HRESULT AccessibleObject::get_accValue(VARIANT, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) return E_POINTER;
    *description = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return text(this->description(*which), description);
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return number(this->role(*which), role);
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return number(this->state(*which), state);
}

HRESULT AccessibleObject::get_accHelp(VARIANT, BSTR* help) {
    if (help == nullptr) return E_POINTER;
    *help = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return text(keyboardShortcut(*which), shortcut);
}

HRESULT AccessibleObject::get_accFocus(VARIANT* focused) {
    if (focused == nullptr) return E_POINTER;
    VariantInit(focused);
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> child = focusedChild();
    if (!child) return S_FALSE;  // VT_EMPTY: nothing of this object has the focus
    if (IAccessible* object = *child == CHILDID_SELF ? nullptr : childObject(*child)) {
        focused->vt = VT_DISPATCH;
        return handOut(object, &focused->pdispVal);
    }
    return number(*child, focused);
}

HRESULT AccessibleObject::get_accSelection(VARIANT* selected) {
    if (selected == nullptr) return E_POINTER;
    VariantInit(selected);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    return hasDefaultAction(*which) ? text(press_action, action) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accSelect(long, VARIANT) { return DISP_E_MEMBERNOTFOUND; }

HRESULT AccessibleObject::accLocation(long* left, long* top, long* width, long* height,
                                      VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    const std::optional<RECT> area = screenRect(*which);
    if (!area) return S_FALSE;
    *left = area->left;
    *top = area->top;
    *width = area->right - area->left;
    *height = area->bottom - area->top;
    return S_OK;
}

HRESULT AccessibleObject::accNavigate(long, VARIANT, VARIANT* end) {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childAt(POINT{x, y});
    if (!which) return S_FALSE;
    if (IAccessible* object = *which == CHILDID_SELF ? nullptr : childObject(*which)) {
        child->vt = VT_DISPATCH;
        return handOut(object, &child->pdispVal);
    }
    return number(*which, child);
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    const std::optional<long> which = childOf(child);
    if (!which) return E_INVALIDARG;
    if (!hasDefaultAction(*which)) return DISP_E_MEMBERNOTFOUND;
    doDefaultAction(*which);
    return S_OK;
}

HRESULT AccessibleObject::put_accName(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }
HRESULT AccessibleObject::put_accValue(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

}  // namespace battues::win32
