/*
 * Answers assistive tools' questions about a list through IAccessible. Create makes the object
 * when the system libraries offer what it needs, and Answer turns it into the reply to a window
 * message. Questions about a child go through Check first, which refuses them once Disconnect has
 * cleared the list, and otherwise turns the child id into a line index. What concerns a line then
 * comes from TAccessibleLines, and much of what concerns the list as a whole from the system's
 * standard object, where there is one. Child ids count from 1 and indexes from 0, so the methods
 * convert in both directions.
 */
#include "forms/ListAccessible.h"

#include "forms/Look.h"
#include "sys/SystemLibrary.h"

#include <new>

namespace {

// The accessibility and automation libraries are loaded at the first
// request from an assistive tool, never at start-up.
struct AccessibilityFunctions {
    // The header's declarations serve only for their types: decltype does not evaluate its
    // operand, so the program does not link to these libraries.
    decltype(&LresultFromObject) lresultFromObject =
        SystemFunctionAs<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject =
        SystemFunctionAs<decltype(CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject");
    decltype(&SysAllocString) sysAllocString =
        SystemFunctionAs<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString");

    bool Complete() const
    {
        return lresultFromObject && createStdAccessibleObject && sysAllocString;
    }
};

const AccessibilityFunctions& Functions()
{
    // Made once, at the first call, even when several threads arrive together.
    static const AccessibilityFunctions functions;
    return functions;
}

// Hands out a new BSTR, which the caller has to free. An empty text still gives a BSTR, so null
// means only that memory ran out.
HRESULT Text(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = Functions().sysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(long value, VARIANT* out)
{
    if (!out)
        return E_POINTER;
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// No child to name: an empty variant with S_FALSE, which SUCCEEDED still counts as success.
HRESULT Nothing(VARIANT* out)
{
    if (!out)
        return E_POINTER;
    out->vt = VT_EMPTY;
    return S_FALSE;
}

// No exception leaves a method of the object: the texts that are built for
// an answer may not fit in memory, and the list's own code may fail.
template <typename Answer>
HRESULT Guarded(Answer answer) noexcept
{
    try {
        return answer();
    } catch (const std::bad_alloc&) {
        // Caught ahead of the catch-all, which would turn a lack of memory into a plain E_FAIL.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Both are negative, so that neither can be taken for a line's index: self stands for the list,
// invalid for a child that does not exist.
constexpr long self = -1, invalid = -2;

}  // namespace

// The id goes out as it is given, so it has to be one that LineOf understands when a tool asks
// back with it: 3 for the line of index 2, CHILDID_SELF for the list.
void NotifyLineEvent(DWORD event, HWND list, LONG childId) { NotifyWinEvent(event, list, OBJID_CLIENT, childId); }

// Empty when one of the library functions is lacking. Failing to get the standard object is not
// fatal: the methods that would ask it have a fallback for that. The object keeps only a pointer
// to the lines, so Disconnect has to be called before they go.
ComPtr<TListAccessible> TListAccessible::Create(TAccessibleLines& lines)
{
    const AccessibilityFunctions& functions = Functions();
    if (!functions.Complete())
        return {};
    ComPtr<IAccessible> standard;
    if (FAILED(functions.createStdAccessibleObject(lines.LinesWindow(), OBJID_CLIENT, __uuidof(IAccessible),
                                                   standard.put())))
        standard.reset();
    return ComPtr<TListAccessible>(new TListAccessible(lines, std::move(standard)));
}

TListAccessible::TListAccessible(TAccessibleLines& lines, ComPtr<IAccessible> standard)
    : lines_(&lines), standard_(std::move(standard))
{
}

TListAccessible::~TListAccessible() = default;

// wParam has to be the one that came with WM_GETOBJECT. The function pointer is not tested here,
// because Create makes no object without it.
LRESULT TListAccessible::Answer(WPARAM wParam)
{
    return Functions().lresultFromObject(__uuidof(IAccessible), wParam, this);
}

// A tool may hold its reference long after the list has gone. The object then lives on, but the
// methods that need the list answer RPC_E_DISCONNECTED instead of reaching for it.
void TListAccessible::Disconnect()
{
    lines_ = nullptr;
    standard_.reset();
}

// On S_OK the line is self or an existing index. The test for a disconnected list has to come
// first, as LineOf reads the line count.
HRESULT TListAccessible::Check(const VARIANT& child, long& line) const
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    line = LineOf(child);
    return line == invalid ? E_INVALIDARG : S_OK;
}

long TListAccessible::LineOf(const VARIANT& child) const
{
    // A variant left empty means the list itself, just as CHILDID_SELF does.
    if (child.vt == VT_EMPTY)
        return self;
    if (child.vt != VT_I4)
        return invalid;
    if (child.lVal == CHILDID_SELF)
        return self;
    // With three lines, id 3 gives index 2, while id 4 is refused.
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > lines_->LineCount())
        return invalid;
    return child.lVal - 1;
}

// What only the list itself has, answered by the standard object.
template <typename Ask>
HRESULT TListAccessible::ListOnly(const VARIANT& child, Ask ask) const
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    // A line has no such property, nor has the list when there is no standard object to ask.
    return line == self && standard_ ? ask(standard_.get()) : DISP_E_MEMBERNOTFOUND;
}

// Callers test the list for null first; this does not.
bool TListAccessible::HasFocus() const { return GetFocus() == lines_->LinesWindow(); }

// --- IUnknown and IDispatch ----------------------------------------------------

HRESULT TListAccessible::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all three.
    // It also meets COM's rule that asking for IUnknown gives the same pointer each time.
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TListAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG TListAccessible::Release()
{
    // Kept in a local variable, since the object may be deleted before the count is returned.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// A count of 0 tells callers that there is no type information. Calls by name through IDispatch
// are not implemented either, so a tool has to use IAccessible directly.
HRESULT TListAccessible::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT TListAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT TListAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT TListAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// --- the list and its lines -------------------------------------------------------

HRESULT TListAccessible::get_accParent(IDispatch** parent)
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // The result was cleared above, so that S_FALSE comes with a null parent.
    return standard_ ? standard_->get_accParent(parent) : S_FALSE;
}

HRESULT TListAccessible::get_accChildCount(long* count)
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    if (!count)
        return E_POINTER;
    *count = static_cast<long>(lines_->LineCount());
    return S_OK;
}

// The lines are simple elements, named by child id; none is an object of its own.
HRESULT TListAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // For a valid line, S_FALSE with a null object tells the tool to go on using this object with
    // the child id. The list is not a child of its own.
    return line == self ? E_INVALIDARG : S_FALSE;
}

HRESULT TListAccessible::get_accName(VARIANT child, BSTR* name)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (line == self)
        return standard_ ? standard_->get_accName(child, name) : S_FALSE;
    // The name is built inside the guarded call, so that a failure there becomes an error code
    // too.
    return Guarded([&] { return Text(lines_->LineName(static_cast<size_t>(line)), name); });
}

HRESULT TListAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return ListOnly(child, [&](IAccessible* standard) { return standard->get_accValue(child, value); });
}

// The list's description is its tooltip: what a double-click does.
HRESULT TListAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (line != self)
        return DISP_E_MEMBERNOTFOUND;
    return Guarded([&] { return Text(lines_->Description(), description); });
}

HRESULT TListAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    // Lines are check buttons rather than list items, in keeping with the checked state and the
    // toggling action that they offer.
    return Number(line == self ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_CHECKBUTTON, role);
}

HRESULT TListAccessible::get_accState(VARIANT child, VARIANT* state)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (line == self)
        return standard_ ? standard_->get_accState(child, state) : Number(STATE_SYSTEM_FOCUSABLE, state);
    long flags = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (lines_->LineChecked(static_cast<size_t>(line)))
        flags |= STATE_SYSTEM_CHECKED;
    if (lines_->SelectedLine() == line) {
        flags |= STATE_SYSTEM_SELECTED;
        // Focus belongs to the list's window, so a line counts as focused only when it is the
        // selected one and that window has the focus.
        if (HasFocus())
            flags |= STATE_SYSTEM_FOCUSED;
    }
    // Only the yes or no matters here; accLocation uses the rectangle.
    RECT unused;
    if (!lines_->LineOnScreen(static_cast<size_t>(line), unused))
        flags |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    return Number(flags, state);
}

HRESULT TListAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    return ListOnly(child, [&](IAccessible* standard) { return standard->get_accHelp(child, help); });
}

HRESULT TListAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic)
{
    return ListOnly(child, [&](IAccessible* standard) { return standard->get_accHelpTopic(file, child, topic); });
}

HRESULT TListAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return ListOnly(child, [&](IAccessible* standard) { return standard->get_accKeyboardShortcut(child, shortcut); });
}

HRESULT TListAccessible::get_accFocus(VARIANT* child)
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    if (!HasFocus())
        return Nothing(child);
    const int selected = lines_->SelectedLine();
    // Index 0 becomes id 1. With no line selected, the focus is on the list itself.
    return Number(selected >= 0 ? selected + 1 : CHILDID_SELF, child);
}

HRESULT TListAccessible::get_accSelection(VARIANT* children)
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    const int selected = lines_->SelectedLine();
    return selected >= 0 ? Number(selected + 1, children) : Nothing(children);
}

HRESULT TListAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (line == self)
        return standard_ ? standard_->get_accDefaultAction(child, action) : DISP_E_MEMBERNOTFOUND;
    return Text(CurrentFormsLook().toggleAction, action);
}

HRESULT TListAccessible::accSelect(long flags, VARIANT child)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    return Guarded([&] {
        // Of the flags, only these three have an effect; others are passed over and still give
        // S_OK. Adding to the selection does the same as taking it, as the list reports a single
        // selected line. For the list itself only the focus applies.
        if (flags & SELFLAG_TAKEFOCUS)
            SetFocus(lines_->LinesWindow());
        if (line != self && (flags & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION)))
            lines_->SelectLine(static_cast<size_t>(line));
        return S_OK;
    });
}

HRESULT TListAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (!left || !top || !width || !height)
        return E_POINTER;
    if (line == self)
        return standard_ ? standard_->accLocation(left, top, width, height, child) : S_FALSE;
    *left = *top = *width = *height = 0;
    // A line that is not on the screen has no place to report: the zeros set above stay, with
    // S_FALSE.
    RECT screen;
    if (!lines_->LineOnScreen(static_cast<size_t>(line), screen))
        return S_FALSE;
    *left = screen.left;
    *top = screen.top;
    *width = screen.right - screen.left;
    *height = screen.bottom - screen.top;
    return S_OK;
}

HRESULT TListAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    long line = 0;
    if (const HRESULT refused = Check(start, line); refused != S_OK)
        return refused;
    const long count = static_cast<long>(lines_->LineCount());
    long target = 0;  // a child id; 0 for none
    // In an empty list the count is 0, so first and last child both end in Nothing. Other
    // directions lead out of the list, which only the standard object can follow.
    if (line == self) {
        if (direction == NAVDIR_FIRSTCHILD)
            target = count > 0 ? 1 : 0;
        else if (direction == NAVDIR_LASTCHILD)
            target = count;
        else
            return standard_ ? standard_->accNavigate(direction, start, end) : Nothing(end);
    } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
        // The line's own id is its index + 1, so the next one's is index + 2. With three lines,
        // index 1 leads to id 3, and index 2 to none.
        target = line + 2 <= count ? line + 2 : 0;
    } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
        // For the first line this is 0, and so none.
        target = line;  // the line before, whose id is its index + 1
    } else if (direction != NAVDIR_LEFT && direction != NAVDIR_RIGHT) {
        // Left and right are accepted but leave the target at 0, as nothing lies beside a line.
        // What remains is refused, first and last child included, for a line has no children.
        return E_INVALIDARG;
    }
    return target > 0 ? Number(target, end) : Nothing(end);
}

HRESULT TListAccessible::accHitTest(long left, long top, VARIANT* child)
{
    if (!lines_)
        return RPC_E_DISCONNECTED;
    // LineAt has its own codes: -2 gives no child at all, another negative number the list itself,
    // and index 4 gives id 5.
    const int line = lines_->LineAt(POINT{left, top});
    if (line == -2)
        return Nothing(child);
    return Number(line >= 0 ? line + 1 : CHILDID_SELF, child);
}

HRESULT TListAccessible::accDoDefaultAction(VARIANT child)
{
    long line = 0;
    if (const HRESULT refused = Check(child, line); refused != S_OK)
        return refused;
    if (line == self)
        return DISP_E_MEMBERNOTFOUND;
    // Toggling runs the list's own code, whose exceptions must not reach the caller.
    return Guarded([&] {
        lines_->ToggleLine(static_cast<size_t>(line));
        return S_OK;
    });
}

// Tools cannot change names or values. The refusal does not look at the list, so it stays the same
// after Disconnect.
HRESULT TListAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT TListAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }
