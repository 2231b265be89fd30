#pragma once
// The Active Accessibility object of a list whose lines are check buttons:
// one child per line (child id = index + 1) with its text as the name, the
// check-button role and the checked state, so that screen readers read each
// line and its mark. The list itself is answered by the system's standard
// object where ours has nothing to add. Made at the first request.

#include "sys/ComPtr.h"

#include <windows.h>

#include <oleacc.h>

#include <string>

// What the object reads from its list, and the two things it may do there.
class TAccessibleLines {
public:
    virtual HWND LinesWindow() const = 0;
    virtual size_t LineCount() const = 0;
    virtual std::wstring LineName(size_t index) const = 0;
    virtual bool LineChecked(size_t index) const = 0;
    virtual int SelectedLine() const = 0;  // -1 when none is
    // The line's rectangle on the screen; false while it is scrolled out of view.
    virtual bool LineOnScreen(size_t index, RECT& screen) const = 0;
    // The line under a screen point; -1 for none, -2 outside the list.
    virtual int LineAt(POINT screen) const = 0;
    // Toggles the mark as Space does.
    virtual void ToggleLine(size_t index) = 0;
    virtual void SelectLine(size_t index) = 0;
    virtual std::wstring Description() const = 0;

protected:
    ~TAccessibleLines() = default;
};

class TListAccessible final : public IAccessible {
public:
    // Empty when the system's accessibility library is not there. The
    // thread must be in an apartment while the object answers other processes.
    static ComPtr<TListAccessible> Create(TAccessibleLines& lines);
    // The reply to WM_GETOBJECT for the list's client area.
    LRESULT Answer(WPARAM wParam);
    // The list is gone: every call answers RPC_E_DISCONNECTED from now on,
    // whoever still holds the object.
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: not offered; clients call the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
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
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    TListAccessible(TAccessibleLines& lines, ComPtr<IAccessible> standard);
    ~TListAccessible();
    // Which line a child id names: -1 for the list itself, -2 for no valid id.
    long LineOf(const VARIANT& child) const;
    // S_OK with the line that `child` names, or what the call must answer.
    HRESULT Check(const VARIANT& child, long& line) const;
    template <typename Ask>
    HRESULT ListOnly(const VARIANT& child, Ask ask) const;
    bool HasFocus() const;

    LONG references_ = 1;
    TAccessibleLines* lines_;
    ComPtr<IAccessible> standard_;  // the system's object for the list itself, if any
};

// Raises a win event for the list (CHILDID_SELF) or one of its lines.
void NotifyLineEvent(DWORD event, HWND list, LONG childId);
