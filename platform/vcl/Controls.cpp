/*
 * Implements the control base classes and the machinery they share. TControl keeps bounds,
 * alignment, anchors, visibility, text, colour and font, and inherits the last two from its
 * parent. TWinControl owns the child and tab lists and runs layout passes, focus moves, key
 * dispatch and numeric handles. Views come from factories registered per class; they exist only
 * while views are enabled and the parent has a view, and are destroyed children first. A single
 * static drag manager is driven by the source control's mouse calls and sends enter, leave, move
 * and drop events to the control under the pointer. TControlCanvas gives graphic and custom
 * controls an image to paint into.
 */
#include "platform/vcl/Controls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

#include "platform/rtl/ClassBuilder.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace vcl {

// The canvas of a control: a picture the size of the control, drawn anew on each paint.
class TControlCanvas : public TCanvas {
public:
    // Returns null while there is no picture, so PaintOn hands back its empty image for a
    // zero-sized control; the mutable member lets this const method give out a writable pointer.
    QImage* Image() const override { return FImage.isNull() ? nullptr : &FImage; }
    // A new image is made, and filled white, only when the size changes; at the same size the
    // previous frame stays and the next paint draws over it. A zero or negative side clears the
    // picture.
    QImage& Prepare(int width, int height) {
        if (width <= 0 || height <= 0) {
            FImage = QImage();
        } else if (FImage.width() != width || FImage.height() != height) {
            FImage = QImage(width, height, QImage::Format_RGB32);
            FImage.fill(Qt::white);
        }
        return FImage;
    }

private:
    mutable QImage FImage;
};

namespace {

// Allocated on the heap and never freed, so the map stays valid for lookups made during static
// destruction.
std::unordered_map<const TClassInfo*, TViewFactory>& ViewFactories() {
    static auto* map = new std::unordered_map<const TClassInfo*, TViewFactory>;
    return *map;
}
// Stays false until SetViewsEnabled(true); before that CreateView does nothing.
bool GViewsEnabled = false;
TViewFactory GSelfDrawnFactory = nullptr;

// Resets the canvas on each paint, so Paint always starts with the control's font, its colour as a
// solid brush, and a one-pixel black copy pen, whatever the previous paint left behind.
const QImage& PaintOn(TControl& control, TControlCanvas& canvas, void (*paint)(TControl&)) {
    static const QImage empty;
    canvas.Prepare(control.Width(), control.Height());
    if (!canvas.Image()) return empty;
    canvas.Font()->Assign(control.Font());
    canvas.Brush()->SetColor(TColor(uint32_t(control.Color())));
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Pen()->SetColor(clBlack);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetMode(TPenMode::pmCopy);
    canvas.CopyMode = cmSrcCopy;
    paint(control);
    return *canvas.Image();
}

} // namespace

// A second registration for the same class replaces the first.
void RegisterViewFactory(const TClassInfo& cls, TViewFactory factory) {
    ViewFactories()[&cls] = factory;
}

// Walks the class-info Parent chain, so a factory registered for a base class serves every
// descendant that has none of its own, and the nearest class wins.
TViewFactory FindViewFactory(const TClassInfo& cls) {
    for (const TClassInfo* c = &cls; c; c = c->Parent) {
        auto it = ViewFactories().find(c);
        if (it != ViewFactories().end()) return it->second;
    }
    return nullptr;
}

// When set, it takes precedence over the per-class factories for controls whose SelfDrawn() is
// true.
void RegisterSelfDrawnViewFactory(TViewFactory factory) {
    GSelfDrawnFactory = factory;
}

bool ViewsEnabled() {
    return GViewsEnabled;
}
void SetViewsEnabled(bool enabled) {
    GViewsEnabled = enabled;
}

// Finds the first "&" not doubled ("&&" is a literal ampersand) and compares the next byte with
// key, folding only A–Z to lower case. For "Save && &Quit" the key 'q' matches. A trailing "&" is
// never read, because the loop stops one byte early, and only the first accelerator counts.
bool IsAccel(char32_t key, const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char ch = static_cast<unsigned char>(caption[i + 1]);
        if (ch >= 0x80) return false; // accelerators are plain letters and digits
        auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
        return lower(key) == lower(char32_t(ch));
    }
    return false;
}

// Each enum type info is built on the first call and then shared.
const rtl::TTypeInfo* MouseButtonTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TMouseButton", {"mbLeft", "mbRight", "mbMiddle"});
    return t;
}

const rtl::TTypeInfo* DragModeTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TDragMode", {"dmManual", "dmAutomatic"});
    return t;
}

const rtl::TTypeInfo* DragKindTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TDragKind", {"dkDrag", "dkDock"});
    return t;
}

const rtl::TTypeInfo* DragStateTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TDragState", {"dsDragEnter", "dsDragLeave", "dsDragMove"});
    return t;
}

const rtl::TTypeInfo* AlignTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo(
        "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return t;
}

// A set type whose element type is the TAnchorKind enum built inline; both exist only through this
// call.
const rtl::TTypeInfo* AnchorsTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::SetTypeInfo(
        "TAnchors", rtl::EnumTypeInfo("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}));
    return t;
}

// Published properties of every control; Color, Cursor and DragCursor pass the colour and cursor
// type infos, so their text goes through the name tables in Colors.cpp.
RTL_BEGIN_CLASS(TControl, TComponent)
c.Int("Left", &TControl::Left, &TControl::SetLeft);
c.Int("Top", &TControl::Top, &TControl::SetTop);
c.Int("Width", &TControl::Width, &TControl::SetWidth);
c.Int("Height", &TControl::Height, &TControl::SetHeight);
c.Enum("Align", &TControl::Align, &TControl::SetAlign, AlignTypeInfo());
c.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, AnchorsTypeInfo());
c.Bool("Visible", &TControl::Visible, &TControl::SetVisible);
c.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled);
c.Str("Caption", &TControl::Caption, &TControl::SetCaption);
c.Str("Hint", &TControl::Hint, &TControl::SetHint);
c.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
c.Int("Color", &TControl::Color, &TControl::SetColor, ColorTypeInfo());
c.Int("Cursor", &TControl::Cursor, &TControl::SetCursor, CursorTypeInfo());
c.Obj("Font", &TControl::Font, &TControl::SetFont);
c.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
c.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
c.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint);
c.Obj("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
c.Int("Tag", &TControl::Tag, &TControl::SetTag);
c.Int("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth);
c.Int("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight);
c.Event("OnResize", &TControl::FOnResize);
c.Event("OnClick", &TControl::FOnClick);
c.Event("OnDblClick", &TControl::FOnDblClick);
c.Event("OnMouseDown", &TControl::FOnMouseDown, "TMouseEvent");
c.Event("OnMouseUp", &TControl::FOnMouseUp, "TMouseEvent");
c.Event("OnMouseMove", &TControl::FOnMouseMove, "TMouseMoveEvent");
c.Enum("DragMode", &TControl::DragMode, &TControl::SetDragMode, DragModeTypeInfo());
c.Enum("DragKind", &TControl::DragKind, &TControl::SetDragKind, DragKindTypeInfo());
c.Int("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, CursorTypeInfo());
c.Event("OnDragDrop", &TControl::FOnDragDrop, "TDragDropEvent");
c.Event("OnDragOver", &TControl::FOnDragOver, "TDragOverEvent");
c.Event("OnEndDrag", &TControl::FOnEndDrag, "TEndDragEvent");
c.Event("OnStartDrag", &TControl::FOnStartDrag, "TStartDragEvent");
c.Event("OnEndDock", &TControl::FOnEndDock, "TEndDragEvent");
c.Event("OnStartDock", &TControl::FOnStartDock, "TStartDockEvent");
RTL_END_CLASS

// ---- drag manager ----------------------------------------------------------------------------

// One drag at a time, driven by the source's mouse input (the view grabs the mouse on a press,
// so moves and the release arrive at the source in its client coordinates).
struct TDragManager {
    // The state of the one running drag; it lives only while Drag owns it.
    struct TSession {
        TControl* Source = nullptr;
        bool Dock = false;
        bool Moving = false; // past the threshold: targets are asked
        // Pixels the pointer must move on either axis before targets are asked; Begin turns a
        // negative request into 5.
        int Threshold = 5;
        TPoint Start;               // where the drag began, source client coordinates
        TPoint Last;                // the last point, source client coordinates
        // The object the start handler supplied, or the source itself for a plain drag; for a dock
        // drag it is always a TDragDockObject.
        TObject* Carried = nullptr; // what the targets see as Source
        // Owns the dock object Begin creates when the start handler supplies none; it is freed
        // with the session.
        std::unique_ptr<TDragDockObject> Own;
        // The control now under the pointer; Forget clears it when that control is destroyed.
        TControl* Target = nullptr;
        // The answer of the last dsDragMove; Done drops only when it is true.
        bool Accepted = false;
    };
    // Null when no drag runs; handlers that end or replace the drag change this pointer, and the
    // code after each handler call checks it for that.
    static inline std::unique_ptr<TSession> Drag;
    // The last mouse point a control received, for BeginDrag called from a handler.
    static inline TControl* MouseControl = nullptr;
    static inline TPoint MousePoint;
    static inline TSession* Ending = nullptr; // the drag Done is finishing

    // Topmost ancestor, whose client area all hit testing uses.
    static TControl* Root(TControl* c) {
        while (c->Parent())
            c = c->Parent();
        return c;
    }
    // The control's origin in its topmost parent's client coordinates.
    static TPoint Origin(const TControl* c) {
        // The sum stops below the topmost control, so the form's own position never counts: a
        // button at (10, 20) on a panel at (5, 5) on a form gives (15, 25).
        TPoint p;
        for (; c && c->Parent(); c = c->Parent())
            p.X += c->Left(), p.Y += c->Top();
        return p;
    }
    // The deepest visible, enabled control under p (c's client coordinates) that may be a
    // target; windowed children lie above the ones drawn on their parent.
    static TControl* TargetAt(TControl* c, TPoint p, bool dock) {
        if (c->InheritsFrom(TWinControl::StaticClassInfo())) {
            const auto& kids = static_cast<TWinControl*>(c)->FControls;
            for (int pass = 0; pass < 2; ++pass)
                for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                    TControl* k = *it;
                    bool windowed = k->InheritsFrom(TWinControl::StaticClassInfo());
                    if (windowed != (pass == 0) || !k->Visible() || !k->Enabled()) continue;
                    if (!Bounds(k->Left(), k->Top(), k->Width(), k->Height()).Contains(p)) continue;
                    // The topmost control hides those below it.
                    if (TControl* t = TargetAt(k, {p.X - k->Left(), p.Y - k->Top()}, dock))
                        return t;
                    break;
                }
        }
        return !dock || IsSite(c) ? c : nullptr;
    }
    // Only windowed controls with DockSite set take docks; this justifies the TWinControl casts in
    // Over and Done.
    static bool IsSite(TControl* c) {
        return c->InheritsFrom(TWinControl::StaticClassInfo()) &&
               static_cast<TWinControl*>(c)->DockSite();
    }

    // A point of the source's client area in the target's.
    static TPoint InTarget(const TSession& s, TControl* target, TPoint at) {
        TPoint src = Origin(s.Source), dst = Origin(target);
        return {at.X + src.X - dst.X, at.Y + src.Y - dst.Y};
    }
    // Returns whether the target accepts; dock drags go to DoDockOver, whose default is yes, and
    // others to DoDragOver, whose default is no.
    static bool Over(TSession& s, TControl* target, TDragState state, TPoint at) {
        TPoint p = InTarget(s, target, at);
        if (s.Dock)
            return static_cast<TWinControl*>(target)->DoDockOver(
                static_cast<TDragDockObject*>(s.Carried), p.X, p.Y, state);
        return target->DoDragOver(s.Carried, p.X, p.Y, state);
    }

    // Does nothing while another drag runs. The start point is known only when the source received
    // the last mouse event; otherwise it stays (0, 0). An immediate drag skips the threshold and
    // asks targets at once.
    static void Begin(TControl* source, bool immediate, int threshold) {
        if (Drag) return;
        auto s = std::make_unique<TSession>();
        s->Source = source;
        s->Dock = source->DragKind() == TDragKind::dkDock;
        s->Threshold = threshold < 0 ? 5 : threshold;
        if (MouseControl == source) s->Start = s->Last = MousePoint;
        s->Moving = immediate;
        Drag = std::move(s);
        TSession& d = *Drag;
        if (d.Dock) {
            TDragDockObject* obj = nullptr;
            source->DoStartDock(obj);
            // Drag no longer holding this session means a handler ended or replaced the drag, so
            // nothing more may touch d.
            if (Drag.get() != &d) return; // the handler ended it
            if (!obj) {
                d.Own = std::make_unique<TDragDockObject>();
                d.Own->Control = source;
                obj = d.Own.get();
            }
            d.Carried = obj;
        } else {
            TDragObject* obj = nullptr;
            source->DoStartDrag(obj);
            if (Drag.get() != &d) return;
            d.Carried = obj ? static_cast<TObject*>(obj) : source;
        }
        // Drag is checked again because the start handler may have ended the drag.
        if (Drag && Drag->Moving) MoveTo(source, Drag->Last);
    }

    // Moves from any control other than the drag's source are ignored. Until the threshold is
    // passed, nothing is sent: with threshold 5 and a start at (10, 10), (14, 13) waits and (15,
    // 10) starts the drag.
    static void MoveTo(TControl* source, TPoint p) {
        if (!Drag || Drag->Source != source) return;
        TSession& s = *Drag;
        const TPoint before = s.Last; // a target is left where it was last seen
        s.Last = p;
        if (!s.Moving) {
            if (std::abs(p.X - s.Start.X) < s.Threshold && std::abs(p.Y - s.Start.Y) < s.Threshold)
                return;
            s.Moving = true;
        }
        TControl* root = Root(source);
        TPoint o = Origin(source);
        // The point is turned into root coordinates by adding the source's origin before hit
        // testing.
        TControl* target = TargetAt(root, {p.X + o.X, p.Y + o.Y}, s.Dock);
        // The bounds test is skipped when the source is the root itself.
        if (root != source &&
            !Bounds(0, 0, root->Width(), root->Height()).Contains({p.X + o.X, p.Y + o.Y}))
            target = nullptr; // outside the form
        // A handler may end the drag (or begin another): stop as soon as this one is over.
        auto over = [&s] { return Drag.get() != &s; };
        // On a change of target, the old one hears dsDragLeave at the point where it last saw the
        // pointer, and then the new one hears dsDragEnter; the leave clears Target first, so its
        // handler never sees a stale target.
        if (target != s.Target) {
            if (TControl* old = s.Target) {
                s.Target = nullptr;
                s.Accepted = false;
                Over(s, old, TDragState::dsDragLeave, before);
                if (over()) return;
            }
            s.Target = target;
            if (target) Over(s, target, TDragState::dsDragEnter, p);
            if (over()) return;
        }
        if (!s.Target) return;
        bool accepted = Over(s, s.Target, TDragState::dsDragMove, p);
        if (!over()) s.Accepted = accepted && s.Target; // the target may have gone meanwhile
    }

    // Ends the drag: the target hears it leave, takes the drop when it accepted, and the
    // source learns where it went.
    static void Done(bool drop) {
        if (!Drag) return;
        std::unique_ptr<TSession> s = std::move(Drag);
        // Handlers may free the source or the target on the way (see Forget).
        struct Reset {
            TSession* Outer = Ending;
            ~Reset() { Ending = Outer; }
        } reset;
        Ending = s.get();
        bool accepted = false;
        if (TControl* target = s->Target) {
            Over(*s, target, TDragState::dsDragLeave, s->Last);
            // A drop happens only when the caller asks for one, the last move was accepted and
            // neither control was freed by the leave handler.
            accepted = drop && s->Accepted && s->Target && s->Source;
        }
        TControl* target = accepted ? s->Target : nullptr;
        // The point is given in target coordinates for a drop and in source coordinates otherwise;
        // the end event receives the same point.
        TPoint p = accepted ? InTarget(*s, target, s->Last) : s->Last;
        if (accepted) {
            if (s->Dock)
                static_cast<TWinControl*>(target)->DockDrop(
                    static_cast<TDragDockObject*>(s->Carried), p.X, p.Y);
            else
                target->DragDrop(s->Carried, p.X, p.Y);
            // A drop handler that freed the target makes Forget clear s->Target, so the source
            // hears null as the target.
            if (!s->Target) target = nullptr;
        }
        // A source freed on the way gets no end event.
        if (!s->Source) return;
        if (s->Dock)
            s->Source->DoEndDock(target, p.X, p.Y);
        else
            s->Source->DoEndDrag(target, p.X, p.Y);
    }

    // A control going away leaves no drag pointing at it.
    static void Forget(TControl* c) {
        // A pending session is read through Ending, and a live one through Drag, so both are
        // cleaned.
        if (MouseControl == c) MouseControl = nullptr;
        if (Ending) {
            if (Ending->Source == c) Ending->Source = nullptr;
            if (Ending->Target == c) Ending->Target = nullptr;
        }
        if (!Drag) return;
        // A destroyed source drops the live drag at once, without leave or end events; a destroyed
        // target is simply forgotten until the next move finds another.
        if (Drag->Source == c)
            Drag.reset();
        else if (Drag->Target == c)
            Drag->Target = nullptr, Drag->Accepted = false;
    }
};

// Threshold is only used for a drag that is not immediate; see Begin for the defaults.
void TControl::BeginDrag(bool Immediate, int Threshold) {
    TDragManager::Begin(this, Immediate, Threshold);
}

// Only the control that is the drag's source can end it.
void TControl::EndDrag(bool Drop) {
    if (Dragging()) TDragManager::Done(Drop);
}

bool TControl::Dragging() const {
    return TDragManager::Drag && TDragManager::Drag->Source == this;
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    FOnDragDrop(this, Source, X, Y);
}

// accept starts false, so a target refuses unless DragOver says otherwise.
bool TControl::DoDragOver(TObject* Source, int X, int Y, TDragState State) {
    bool accept = false;
    DragOver(Source, X, Y, State, accept);
    return accept;
}

// A control without an OnDragOver handler never accepts; with one, the handler sees true as the
// default.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (!FOnDragOver) return;
    Accept = true;
    FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    FOnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    FOnStartDrag(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
    FOnEndDock(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
    FOnStartDock(this, DragObject);
}

namespace {
// Maps the numbers Handle gives out to their controls, so FindControl can find a control again;
// the destructor removes the entry.
std::unordered_map<uintptr_t, TWinControl*>& Handles() {
    static auto* map = new std::unordered_map<uintptr_t, TWinControl*>;
    return *map;
}
// Handles are counted up from here and never reused.
uintptr_t NextHandle = 0x10000;
} // namespace

TWinControl* FindControl(uintptr_t handle) {
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}

// The control owns its font object; every change to it, direct or from the parent, comes back
// through FontObjectChanged.
TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
    FFont->SetOnChange(rtl::MethodOf<&TControl::FontObjectChanged>(this));
}

// The drag manager forgets the control first, so no session points at it while the view and the
// parent link go away.
TControl::~TControl() {
    TDragManager::Forget(this);
    DestroyView();
    if (FParent) FParent->RemoveControl(this);
}

// Order matters: detach, attach, realign the old parent for an aligned control, and with no new
// parent drop the view. Otherwise re-measure the anchors against the new client area, realign,
// pick up the font and colour the control follows, and move or create the view.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    // A control may not be its own parent.
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    TWinControl* old = FParent;
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    if (old && FAlign != TAlign::alNone) old->Realign();
    if (!parent) {
        DestroyView();
        return;
    }
    UpdateAnchorRules();
    if (FAlign != TAlign::alNone) parent->Realign();
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
    if (FView)
        FView->Update(TViewChange::vcAll); // the widget moves to the new parent's widget
    else if (parent->View())
        CreateView();
}

// The font is copied into the control's own font object, and a null font is ignored, so FFont is
// never replaced.
void TControl::SetFont(TFont* font) {
    if (font) FFont->Assign(font);
}

// The change reaches the children that follow the font, the control's message handler (except
// while loading), the view and a repaint.
void TControl::FontObjectChanged(TObject*) {
    // A font set on the control itself ends following the parent.
    if (!FFontFromParent) FParentFont = false;
    FontChanged();
    if (InheritsFrom(TWinControl::StaticClassInfo()))
        for (TControl* c : static_cast<TWinControl*>(this)->FControls)
            c->ParentFontChanged();
    if (!IsLoading()) Perform(CM_FONTCHANGED);
    ViewChanged(TViewChange::vcFont);
    Invalidate();
}

// FFontFromParent marks this Assign as inherited, so FontObjectChanged keeps ParentFont on. The
// catch clears the flag if Assign throws, so later direct changes still count as the control's
// own.
void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    FFontFromParent = true;
    try {
        FFont->Assign(FParent->Font());
    } catch (...) {
        FFontFromParent = false;
        throw;
    }
    FFontFromParent = false;
}

void TControl::SetParentFont(bool v) {
    if (v == FParentFont) return;
    FParentFont = v;
    if (v) ParentFontChanged();
}

// SetColor turns ParentColor off as if the colour had been set by hand, so it is turned back on
// afterwards.
void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    SetColor(FParent->Color());
    FParentColor = true;
}

void TControl::SetParentColor(bool v) {
    if (v == FParentColor) return;
    FParentColor = v;
    if (v) ParentColorChanged();
}

// Asks for a free notification, so Notification clears the pointer when the menu is destroyed; the
// old menu's request is withdrawn first.
void TControl::SetPopupMenu(TComponent* menu) {
    if (menu == FPopupMenu) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = menu;
    if (menu) menu->FreeNotification(this);
}

// Updates are held back while loading or destroying; Loaded sends vcAll afterwards.
void TControl::ViewChanged(TViewChange what) {
    if (FView && !IsLoading() && !IsDestroying()) FView->Update(what);
}

// A view is made only when views are enabled, the control is not being destroyed and the parent
// already has one. Without the parent's view, the parent creates this view later, when it makes
// its own. Children follow recursively after this view is updated.
void TControl::CreateView() {
    if (FView || !GViewsEnabled || IsDestroying()) return;
    if (FParent && !FParent->View()) return; // made with the parent's view
    TViewFactory factory =
        SelfDrawn() && GSelfDrawnFactory ? GSelfDrawnFactory : FindViewFactory(*ClassInfo());
    if (!factory) return;
    FView.reset(factory(*this));
    if (!FView) return;
    FView->Update(TViewChange::vcAll);
    if (InheritsFrom(TWinControl::StaticClassInfo()))
        for (TControl* c : static_cast<TWinControl*>(this)->FControls)
            c->CreateView();
}

// Children are destroyed before this view is released.
void TControl::DestroyView() {
    if (!FView) return;
    // Children first: their widgets live inside this one.
    if (InheritsFrom(TWinControl::StaticClassInfo()))
        for (TControl* c : static_cast<TWinControl*>(this)->FControls)
            c->DestroyView();
    FView.reset();
}

// Picks up the parent's font once the stream has set ParentFont, then refreshes the view with
// everything held back during loading.
void TControl::Loaded() {
    TComponent::Loaded();
    if (FParentFont) ParentFontChanged();
    if (FView) FView->Update(TViewChange::vcAll);
}

// A parent that is not windowed is ignored.
void TControl::SetParentComponent(TComponent* parent) {
    if (parent && parent->InheritsFrom(TWinControl::StaticClassInfo()))
        SetParent(static_cast<TWinControl*>(parent));
}

// Values are clamped first (a width of 40000 becomes 32767, a left of -40000 becomes -32768);
// equal bounds then change nothing. When the parent places the control (FPlacing), the anchor
// distances stay as they were.
void TControl::SetBounds(int left, int top, int width, int height) {
    // What a window can have; larger values from a form file would only overflow later sums.
    constexpr int kMaxSize = 32767, kMinPos = -32768;
    left = std::clamp(left, kMinPos, kMaxSize), top = std::clamp(top, kMinPos, kMaxSize);
    width = std::clamp(width, 0, kMaxSize), height = std::clamp(height, 0, kMaxSize);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left, FTop = top, FWidth = width, FHeight = height;
    const bool byParent = FParent && FParent->FPlacing == this;
    if (!byParent) UpdateAnchorRules(); // placed by code or a form file: the new distances hold
    Changed();
    ViewChanged(TViewChange::vcBounds);
    // A windowed control that changes size lays out its own children again.
    if (resized)
        if (TWinControl* self = InheritsFrom(TWinControl::StaticClassInfo())
                                    ? static_cast<TWinControl*>(this)
                                    : nullptr)
            self->Realign();
    // An aligned control that changes its size by itself moves its siblings.
    if (!byParent && FParent && FAlign != TAlign::alNone) FParent->Realign();
    // OnResize fires only for a size change and never while loading.
    if (resized && !IsLoading()) Resize();
}

void TControl::Resize() {
    FOnResize(this);
}

// Each change makes the parent lay out all its children again.
void TControl::SetAlign(TAlign a) {
    if (a == FAlign) return;
    FAlign = a;
    if (FParent) FParent->Realign();
}

// The distances are measured anew from the current bounds.
void TControl::SetAnchors(TAnchors a) {
    FAnchors = a;
    UpdateAnchorRules();
}

// Stores the distances used by AlignControls. With a parent client rect of (0, 0, 200, 100), a
// control at left 10 with width 50 gets FAnchorRight = 200 - 60 = 140 and FAnchorCenterX = 10 + 25
// - 100 = -65.
void TControl::UpdateAnchorRules() {
    if (!FParent) return;
    const TRect r = FParent->AlignClientRect();
    FAnchorRight = r.Right - (FLeft + FWidth);
    FAnchorBottom = r.Bottom - (FTop + FHeight);
    FAnchorCenterX = FLeft + FWidth / 2 - (r.Left + r.Right) / 2;
    FAnchorCenterY = FTop + FHeight / 2 - (r.Top + r.Bottom) / 2;
}

void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    // VisibleChanging is called while the old value is still in place.
    VisibleChanging();
    FVisible = v;
    // A control that hides while it holds the focus gives the focus up.
    if (!v)
        if (TCustomForm* form = GetParentForm())
            if (TWinControl* active = form->ActiveControl())
                for (TControl* c = active; c; c = c->Parent())
                    if (c == this) {
                        form->SetActiveControl(nullptr);
                        break;
                    }
    Changed();
    if (!IsLoading()) Perform(CM_VISIBLECHANGED, v);
    ViewChanged(TViewChange::vcVisible);
    if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    EnabledChanged();
    Changed();
    if (!IsLoading()) Perform(CM_ENABLEDCHANGED);
    ViewChanged(TViewChange::vcEnabled);
    Invalidate();
}

// True only when every control up the chain is visible and the topmost one is a form.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->FVisible) return false;
        if (!c->Parent() && !c->InheritsFrom(TCustomForm::StaticClassInfo())) return false;
    }
    return true;
}

// An unchanged text sends nothing; a real change reaches the handlers, the message handler
// (outside loading), the view and a repaint.
void TControl::SetText(const std::string& s) {
    if (s == FText) return;
    FText = s;
    TextChanged();
    Changed();
    if (!IsLoading()) Perform(CM_TEXTCHANGED);
    ViewChanged(TViewChange::vcText);
    Invalidate();
}

// FParentColor is cleared even when the value is unchanged, because any explicit colour stops
// following the parent; children that do follow pick up the new colour.
void TControl::SetColor(int c) {
    FParentColor = false;
    if (c == FColor) return;
    FColor = c;
    Changed();
    if (InheritsFrom(TWinControl::StaticClassInfo()))
        for (TControl* child : static_cast<TWinControl*>(this)->FControls)
            child->ParentColorChanged();
    if (!IsLoading()) Perform(CM_COLORCHANGED);
    ViewChanged(TViewChange::vcColor);
    Invalidate();
}

void TControl::Click() {
    FOnClick(this);
}

void TControl::DblClick() {
    FOnDblClick(this);
}

// The point is recorded for a BeginDrag called from the handler. An automatic drag starts
// immediately on a left press outside design mode, and OnMouseDown is not called.
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TDragManager::MouseControl = this, TDragManager::MousePoint = {x, y};
    // An automatic drag takes the press for itself, as the VCL's does.
    if (button == TMouseButton::mbLeft && FDragMode == TDragMode::dmAutomatic && !IsDesigning()) {
        BeginDrag(true);
        return;
    }
    FOnMouseDown(this, button, shift, x, y);
}

// During a drag, the release is treated as a final move followed by a drop, and OnMouseUp is not
// called.
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (Dragging()) {
        TDragManager::MoveTo(this, {x, y});
        TDragManager::Done(true);
        return;
    }
    FOnMouseUp(this, button, shift, x, y);
}

// During a drag, the move goes to the drag manager instead of OnMouseMove.
void TControl::MouseMove(TShiftState shift, int x, int y) {
    TDragManager::MouseControl = this, TDragManager::MousePoint = {x, y};
    if (Dragging()) {
        TDragManager::MoveTo(this, {x, y});
        return;
    }
    FOnMouseMove(this, shift, x, y);
}

void TControl::Invalidate() {
    ViewChanged(TViewChange::vcPaint);
}

// Result starts at 0 and the base WndProc does nothing, so Perform returns 0 unless a descendant
// handles the message.
intptr_t TControl::Perform(uint32_t msg, intptr_t wparam, intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage&) {}

// The topmost ancestor, if it is a form; otherwise null.
TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->Parent())
        c = c->Parent();
    if (c->InheritsFrom(TCustomForm::StaticClassInfo()))
        return const_cast<TCustomForm*>(static_cast<const TCustomForm*>(c));
    return nullptr;
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Drops the popup menu pointer when the menu announces its removal.
    if (operation == TOperation::opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TGraphicControl, TControl)
RTL_END_CLASS

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), FCanvas(std::make_unique<TControlCanvas>()) {}
TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    return FCanvas.get();
}

// PaintOn takes a plain function pointer, so the lambda captures nothing and casts the control
// back to call Paint.
const QImage& TGraphicControl::PaintImage() {
    return PaintOn(*this, *FCanvas, [](TControl& c) { static_cast<TGraphicControl&>(c).Paint(); });
}

RTL_BEGIN_ABSTRACT_CLASS(TCustomControl, TWinControl)
RTL_END_CLASS

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>()) {}
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
    return FCanvas.get();
}

const QImage& TCustomControl::PaintImage() {
    // Same as TGraphicControl::PaintImage, for windowed controls that draw themselves.
    return PaintOn(*this, *FCanvas, [](TControl& c) { static_cast<TCustomControl&>(c).Paint(); });
}

// ---------------------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TWinControl, TControl)
c.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
c.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
c.Bool("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D);
c.Bool("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D);
c.Event("OnEnter", &TWinControl::FOnEnter);
c.Event("OnExit", &TWinControl::FOnExit);
c.Event("OnKeyDown", &TWinControl::FOnKeyDown, "TKeyEvent");
c.Event("OnKeyUp", &TWinControl::FOnKeyUp, "TKeyEvent");
c.Event("OnKeyPress", &TWinControl::FOnKeyPress, "TKeyPressEvent");
c.Bool("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite);
c.Event("OnDockDrop", &TWinControl::FOnDockDrop, "TDockDropEvent");
c.Event("OnDockOver", &TWinControl::FOnDockOver, "TDockOverEvent");
c.Event("OnUnDock", &TWinControl::FOnUnDock, "TUnDockEvent");
c.Event("OnGetSiteInfo", &TWinControl::FOnGetSiteInfo, "TGetSiteInfoEvent");
RTL_END_CLASS

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
    // Called by the drag manager only when the last dock move was accepted.
    FOnDockDrop(this, Source, X, Y);
}

// accept starts true, so docking is allowed unless DockOver clears it; DoDragOver starts from
// false.
bool TWinControl::DoDockOver(TDragDockObject* Source, int X, int Y, TDragState State) {
    bool accept = true;
    DockOver(Source, X, Y, State, accept);
    return accept;
}

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    FOnDockOver(this, Source, X, Y, State, Accept);
}

// Undocking is allowed unless the handler clears allow.
bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    bool allow = true;
    FOnUnDock(this, Client, NewTarget, allow);
    return allow;
}

// The influence area is the control's own rectangle grown by 10 on each side: a 100×50 site gives
// (-10, -10, 110, 60), which the handler may change.
void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos,
                              bool& CanDock) {
    InfluenceRect = Rect(0, 0, Width(), Height());
    InflateRect(InfluenceRect, 10, 10);
    FOnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Realign is held back while loading, so the children are laid out once when loading ends.
void TWinControl::Loaded() {
    TControl::Loaded();
    Realign();
}

// Only leaving the last level runs a pass, and only if one was asked for in the meantime.
void TWinControl::EnableAlign() {
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending) Realign();
}

// Requests during an update, a load or a running pass only set FAlignPending. A running pass
// re-runs while FAlignPending is set again, at most four times, and FAligning is cleared even when
// AlignControls throws.
void TWinControl::Realign() {
    if (FControls.empty()) return; // nothing to place (also: constructors of descendants)
    if (FAlignLevel > 0 || IsLoading() || FAligning) {
        FAlignPending = true; // done once the update, the loading or the current pass ends
        return;
    }
    // A handler (OnResize of a child) may ask again while a pass runs; a few passes settle
    // any sane layout, and a layout that fights itself stops instead of hanging.
    FAligning = true;
    try {
        for (int pass = 0; pass < 4; ++pass) {
            FAlignPending = false;
            AlignControls();
            if (!FAlignPending) break;
        }
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
    FAlignPending = false;
}

// Top controls take the full width and shrink the free rect from the top; bottom ones do the same
// from below; left and right ones take the remaining height; client controls fill what is left.
// With a 200×100 area, a top control 20 high and a left control 50 wide, the client control gets
// (50, 20) with size 150×80.
void TWinControl::AlignControls() {
    TRect rect = AlignClientRect();
    // The parent's own placing does not count as the child's own move (its anchor distances
    // stay); what a handler does to the siblings meanwhile asks for another pass.
    auto place = [this](TControl* c, int left, int top, int width, int height) {
        FPlacing = c;
        try {
            c->SetBounds(left, top, width, height);
        } catch (...) {
            FPlacing = nullptr;
            throw;
        }
        FPlacing = nullptr;
    };
    // Only visible controls with the given alignment take part, sorted so the one nearest its side
    // is placed first.
    auto take = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->FAlign == align && c->FVisible) list.push_back(c);
        // Nearest the side first, as the VCL orders them; ties keep the creation order.
        auto key = [align](const TControl* c) {
            switch (align) {
            case TAlign::alTop:
                return c->FTop;
            case TAlign::alBottom:
                return -(c->FTop + c->FHeight);
            case TAlign::alLeft:
                return c->FLeft;
            case TAlign::alRight:
                return -(c->FLeft + c->FWidth);
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
        return list;
    };
    // The sizes are clamped at 0 when the aligned controls already fill more than the area.
    auto w = [&] { return std::max(0, rect.Width()); };
    auto h = [&] { return std::max(0, rect.Height()); };
    for (TControl* c : take(TAlign::alTop)) {
        place(c, rect.Left, rect.Top, w(), c->FHeight);
        rect.Top += c->FHeight;
    }
    for (TControl* c : take(TAlign::alBottom)) {
        place(c, rect.Left, rect.Bottom - c->FHeight, w(), c->FHeight);
        rect.Bottom -= c->FHeight;
    }
    for (TControl* c : take(TAlign::alLeft)) {
        place(c, rect.Left, rect.Top, c->FWidth, h());
        rect.Left += c->FWidth;
    }
    for (TControl* c : take(TAlign::alRight)) {
        place(c, rect.Right - c->FWidth, rect.Top, c->FWidth, h());
        rect.Right -= c->FWidth;
    }
    for (TControl* c : take(TAlign::alClient))
        place(c, rect.Left, rect.Top, w(), h());
    // Anchored controls keep their distances to the sides they are anchored to.
    const TRect r = AlignClientRect();
    for (TControl* c : FControls) {
        if (c->FAlign != TAlign::alNone) continue;
        const TAnchors a = c->FAnchors;
        int left = c->FLeft, top = c->FTop, width = c->FWidth, height = c->FHeight;
        const bool akL = a.Contains(TAnchorKind::akLeft), akR = a.Contains(TAnchorKind::akRight);
        const bool akT = a.Contains(TAnchorKind::akTop), akB = a.Contains(TAnchorKind::akBottom);
        // With both side anchors the width stretches, with the right anchor only the control
        // moves, and with neither it keeps its centre offset. For example, a right-anchored
        // control 50 wide with FAnchorRight 140 in a 300-wide parent gets left = 300 - 140 - 50 =
        // 110.
        if (akL && akR)
            width = r.Right - c->FAnchorRight - left;
        else if (akR)
            left = r.Right - c->FAnchorRight - width;
        else if (!akL)
            left = (r.Left + r.Right) / 2 + c->FAnchorCenterX - width / 2;
        if (akT && akB)
            height = r.Bottom - c->FAnchorBottom - top;
        else if (akB)
            top = r.Bottom - c->FAnchorBottom - height;
        else if (!akT)
            top = (r.Top + r.Bottom) / 2 + c->FAnchorCenterY - height / 2;
        place(c, left, top, width, height);
    }
}

// The loop reads back() because each SetParent(nullptr) removes that child from FControls.
TWinControl::~TWinControl() {
    // Children stay with their owner; they only lose their parent (and their views, which
    // live inside this control's view).
    while (!FControls.empty())
        FControls.back()->SetParent(nullptr);
    if (FHandle) Handles().erase(FHandle);
}

// Only windowed children join the tab list, at its end.
void TWinControl::InsertControl(TControl* c) {
    if (c->FParent && c->FParent != this) c->FParent->RemoveControl(c);
    FControls.push_back(c);
    c->FParent = this;
    if (c->InheritsFrom(TWinControl::StaticClassInfo()))
        FTabList.push_back(static_cast<TWinControl*>(c));
}

// FParent is cleared only when it still points here.
void TWinControl::RemoveControl(TControl* c) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), c), FTabList.end());
    if (c->FParent == this) c->FParent = nullptr;
}

// The position in the parent's tab list; -1 without a parent.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// An out-of-range order means last: with [A, B, C], B.SetTabOrder(5) gives [A, C, B].
void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    int n = static_cast<int>(list.size());
    if (order < 0 || order > n) order = n;
    list.insert(list.begin() + order, this);
}

// Needs a form at the top and every control up the chain visible and enabled.
bool TWinControl::CanFocus() const {
    if (!GetParentForm()) return false;
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const {
    TCustomForm* f = GetParentForm();
    return f && f->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* f = GetParentForm();
    if (!f || !CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    f->SetFocusedControl(this);
}

// Depth first: each windowed child comes before its own children.
std::vector<TWinControl*> TWinControl::GetTabOrderList() const {
    std::vector<TWinControl*> out;
    for (TWinControl* c : FTabList) {
        out.push_back(c);
        std::vector<TWinControl*> sub = c->GetTabOrderList();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// When current is not in the list, the start is placed so the first step lands on the first
// control going forward, or the last going back. The search stops after one full round or on
// reaching current. Containers with children are skipped unless they are tab stops themselves.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list = GetTabOrderList();
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    auto pos = std::find(list.begin(), list.end(), current);
    int start = pos == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(pos - list.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TWinControl* c = list[size_t(i)];
        if (c == current) break;
        if (!c->CanFocus()) continue;
        if (checkTabStop && !c->TabStop()) continue;
        if (checkParent && c->Parent() != this) continue;
        // Containers with focusable children pass the focus on rather than take it.
        if (c->ControlCount() > 0 && !c->TabStop()) continue;
        return c;
    }
    return nullptr;
}

// checkParent is false, so controls nested at any depth can receive the focus.
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false))
        next->SetFocus();
}

void TWinControl::SelectFirst() {
    SelectNext(nullptr, true, true);
}

// The parent's handle is made first, and then a number that no other control has; the view is
// created on each call if it is missing.
uintptr_t TWinControl::Handle() {
    if (!FHandle) {
        if (Parent()) Parent()->Handle();
        FHandle = NextHandle++;
        Handles()[FHandle] = this;
    }
    if (!View()) CreateView();
    return FHandle;
}

// Does nothing for a control that has no view yet.
void TWinControl::RecreateWnd() {
    if (!View()) return;
    DestroyView();
    CreateView();
}

// Any explicit value stops following the parent's Ctl3D, even an unchanged one.
void TWinControl::SetCtl3D(bool v) {
    FParentCtl3D = false;
    if (v == FCtl3D) return;
    FCtl3D = v;
    if (!IsLoading()) Perform(CM_CTL3DCHANGED);
    Invalidate();
}

// Works on a copy of the child list because handlers may add or remove children. The first child
// whose CM_DIALOGCHAR returns nonzero, searched depth first, ends the search.
bool TWinControl::DialogChar(char32_t key) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (!c->Visible() || !c->Enabled()) continue;
        if (c->Perform(CM_DIALOGCHAR, intptr_t(key)) != 0) return true;
        if (c->InheritsFrom(TWinControl::StaticClassInfo()) &&
            static_cast<TWinControl*>(c)->DialogChar(key))
            return true;
    }
    return false;
}

// A control that draws itself shows the focus mark itself: it repaints as the focus comes
// and goes.
void TWinControl::DoEnter() {
    // Only self-drawn controls repaint to show or hide the focus mark.
    if (SelfDrawn()) Invalidate();
    FOnEnter(this);
}
void TWinControl::DoExit() {
    if (SelfDrawn()) Invalidate();
    FOnExit(this);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    FOnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    FOnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char32_t& key) {
    FOnKeyPress(this, key);
}

// Order: Escape during a drag, menu shortcuts, the form's key preview, the control's own KeyDown,
// Tab navigation (Shift goes back, Ctrl+Tab is left alone), then Enter or Escape as dialog keys. A
// handled key is set to 0 and true is returned.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    if (key == VK_ESCAPE && TDragManager::Drag) { // Escape ends a drag before anyone sees it
        TDragManager::Done(false);
        key = 0;
        return true;
    }
    TCustomForm* form = GetParentForm();
    // Menu keys come first, as the VCL's IsMenuKey: the popup menus of the control and its
    // parents, then the form's menu bar.
    if (key != 0 && IsMenuKey(key, shift)) {
        key = 0;
        return true;
    }
    if (form && form != this && form->KeyPreview()) {
        form->KeyDown(key, shift);
        if (key == 0) return true; // the form swallowed it
    }
    KeyDown(key, shift);
    if (key == 0) return true;
    if (key == VK_TAB && form && !shift.Contains(TShiftStateItem::ssCtrl)) {
        form->SelectNext(this, !shift.Contains(TShiftStateItem::ssShift), true);
        key = 0;
        return true;
    }
    // As the VCL's dialog keys: the focused control first (a focused button takes Enter
    // itself), then the default or cancel button of the form.
    if ((key == VK_RETURN || key == VK_ESCAPE) && form && shift.Empty() && !WantsSpecialKey(key) &&
        (Perform(CM_DIALOGKEY, key) != 0 || form->DialogKey(key))) {
        key = 0;
        return true;
    }
    return false;
}

// Popup menus are checked from this control up through its parents, and the form's shortcuts last.
bool TWinControl::IsMenuKey(uint16_t key, TShiftState shift) {
    for (TControl* c = this; c; c = c->Parent()) {
        TComponent* menu = c->PopupMenu();
        if (menu && menu->InheritsFrom(TMenu::StaticClassInfo()) &&
            static_cast<TMenu*>(menu)->IsShortCut(key, shift))
            return true;
    }
    TCustomForm* form = GetParentForm();
    return form && form->IsShortCut(key, shift);
}

// Same depth-first walk over a copy of the children as DialogChar, with CM_DIALOGKEY.
bool TWinControl::DialogKey(uint16_t key) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (!c->Visible() || !c->Enabled()) continue;
        if (c->Perform(CM_DIALOGKEY, key) != 0) return true;
        if (c->InheritsFrom(TWinControl::StaticClassInfo()) &&
            static_cast<TWinControl*>(c)->DialogKey(key))
            return true;
    }
    return false;
}

// The form previews the key unless it is the control itself; true means the key was consumed (set
// to 0).
bool TWinControl::DoKeyPress(char32_t& key) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyPress(key);
        if (key == 0) return true;
    }
    KeyPress(key);
    return key == 0;
}

} // namespace vcl
