/*
 * Tests drag and drop and drag docking between panels on a form by logging each event a Recorder
 * receives and comparing the log, taken and cleared with Take, to the expected sequence. Mouse
 * calls go to the source panel in its own coordinates, while target events report the point in the
 * target's coordinates. The cases cover automatic and manual starts, refusing targets, cancelling,
 * a target or source freed mid-drag, and dock sites.
 */
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// Writes down every drag and dock event as "event sender[ target] x,y".
struct Recorder : TObject {
    std::vector<std::string> Log;
    // Accept is what DragOver reports back to the control; Refuse always reports false.
    bool Accept = true;

    static std::string Name(TObject* o) {
        // Events with no target pass null, logged as the word nil.
        return o ? static_cast<TComponent*>(o)->Name() : std::string("nil");
    }
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static const char* StateName(TDragState s) {
        return s == TDragState::dsDragEnter   ? "enter"
               : s == TDragState::dsDragLeave ? "leave"
                                              : "move";
    }
    void StartDrag(TObject* sender, TDragObject*&) { Log.push_back("start " + Name(sender)); }
    void DragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
        Log.push_back("over " + Name(sender) + " " + StateName(state) + " " + At(x, y));
        EXPECT_EQ(Name(source), "Src");
        accept = Accept;
    }
    void DragDrop(TObject* sender, TObject* source, int x, int y) {
        Log.push_back("drop " + Name(sender) + " " + Name(source) + " " + At(x, y));
    }
    void EndDrag(TObject* sender, TObject* target, int x, int y) {
        Log.push_back("end " + Name(sender) + " " + Name(target) + " " + At(x, y));
    }
    void Refuse(TObject* sender, TObject*, int x, int y, TDragState state, bool& accept) {
        Log.push_back("over " + Name(sender) + " " + StateName(state) + " " + At(x, y));
        accept = false;
    }
    void StartDock(TObject* sender, TDragDockObject*& obj) {
        Log.push_back("startdock " + Name(sender));
        // A newly started dock drag is expected to hand the handler a null object.
        EXPECT_EQ(obj, nullptr);
    }
    void DockOver(TObject* sender, TDragDockObject* source, int x, int y, TDragState state, bool&) {
        Log.push_back("dockover " + Name(sender) + " " + StateName(state) + " " + At(x, y));
        EXPECT_EQ(Name(source->Control), "Src");
    }
    void DockDrop(TObject* sender, TDragDockObject*, int x, int y) {
        Log.push_back("dockdrop " + Name(sender) + " " + At(x, y));
    }
    void EndDock(TObject* sender, TObject* target, int x, int y) {
        Log.push_back("enddock " + Name(sender) + " " + Name(target) + " " + At(x, y));
    }
    void MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("mousedown"); }
};

// Src at (10,10); A (accepts) at (100,10) and B (refuses) at (250,10), each 100 x 100.
struct DragTest : ::testing::Test {
    DragTest() {
        Form->SetBounds(0, 0, 400, 300);
        Src = Panel("Src", 10, 50);
        A = Panel("A", 100, 100);
        B = Panel("B", 250, 100);
        Src->SetDragMode(TDragMode::dmAutomatic);
        Src->SetOnStartDrag(rtl::MethodOf<&Recorder::StartDrag>(&Rec));
        Src->SetOnEndDrag(rtl::MethodOf<&Recorder::EndDrag>(&Rec));
        Src->SetOnMouseDown(rtl::MethodOf<&Recorder::MouseDown>(&Rec));
        A->SetOnDragOver(rtl::MethodOf<&Recorder::DragOver>(&Rec));
        A->SetOnDragDrop(rtl::MethodOf<&Recorder::DragDrop>(&Rec));
        B->SetOnDragOver(rtl::MethodOf<&Recorder::Refuse>(&Rec));
        B->SetOnDragDrop(rtl::MethodOf<&Recorder::DragDrop>(&Rec));
    }
    ~DragTest() override { delete Form; }
    TPanel* Panel(const char* name, int left, int size) {
        auto* p = new TPanel(Form);
        p->SetName(name);
        p->SetParent(Form);
        // Every panel has top 10, so a point in Src's coordinates lies 10 further on both axes in
        // the form's.
        p->SetBounds(left, 10, size, size);
        return p;
    }
    // Returns the log so far and leaves it empty, so each check sees only events since the
    // previous one.
    std::vector<std::string> Take() { return std::exchange(Rec.Log, {}); }

    TForm* Form = new TForm(nullptr);
    TPanel *Src, *A, *B;
    Recorder Rec;
};

TEST_F(DragTest, AutomaticDragEntersMovesLeavesAndDropsOnTheAcceptingTarget) {
    Src->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_TRUE(Src->Dragging());
    EXPECT_EQ(Take(), std::vector<std::string>{"start Src"}); // the press is the drag's
    Src->MouseMove({}, 245, 5);                               // over B (form 255,15)
    Src->MouseMove({}, 95, 15);                               // over A (form 105,25)
    Src->MouseMove({}, 100, 20);
    // The mouse point maps into the target: 245,5 in Src is 255,15 on the form and 5,5 in B, which
    // starts at 250,10. Each target gets enter then move for the same point, and leave when the
    // mouse moves on to another.
    EXPECT_EQ(Take(), (std::vector<std::string>{"over B enter 5,5", "over B move 5,5",
                                                "over B leave 5,5", "over A enter 5,15",
                                                "over A move 5,15", "over A move 10,20"}));
    Src->MouseUp(TMouseButton::mbLeft, {}, 100, 20);
    // The release first delivers one more move and a leave to the target; then the drop and the
    // end both carry the point in A's coordinates.
    EXPECT_EQ(Take(), (std::vector<std::string>{"over A move 10,20", "over A leave 10,20",
                                                "drop A Src 10,20", "end Src A 10,20"}));
    EXPECT_FALSE(Src->Dragging());
}

TEST_F(DragTest, WithoutAnAcceptingTargetNothingIsDroppedAndTheSourceEndsWithNil) {
    struct Case {
        const char* what;
        void (*finish)(TPanel*);
        int x; // where the mouse rests, source coordinates
        std::vector<std::string> log;
    };
    // Each case starts a drag, rests the mouse at x, ends the drag one way, and lists the events
    // expected from then on.
    const std::vector<Case> cases = {
        {"release on the refusing target",
         [](TPanel* s) { s->MouseUp(TMouseButton::mbLeft, {}, 245, 5); },
         245,
         {"over B move 5,5", "over B leave 5,5", "end Src nil 245,5"}},
        {"EndDrag(false) over the accepting target",
         [](TPanel* s) { s->EndDrag(false); },
         95,
         {"over A leave 5,5", "end Src nil 95,5"}},
        {"Escape over the accepting target",
         [](TPanel* s) {
             uint16_t key = VK_ESCAPE;
             // DoKeyDown is expected to report that Escape was handled.
             EXPECT_TRUE(s->DoKeyDown(key, {}));
         },
         95,
         {"over A leave 5,5", "end Src nil 95,5"}},
        {"release on the empty form",
         [](TPanel* s) { s->MouseUp(TMouseButton::mbLeft, {}, 0, 200); },
         0,
         {"end Src nil 0,200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Src->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
        Src->MouseMove({}, c.x, 5);
        // Drops the start, enter and move events so only the ending is compared.
        Take();
        c.finish(Src);
        Src->MouseMove({}, 1, 1); // no drag any more: a plain move
        // With no accepting target the end event gets nil and the point in Src's coordinates, e.g.
        // 245,5 rather than B's 5,5; 0,200 is 10,210 on the form, below both targets.
        EXPECT_EQ(Take(), c.log);
        EXPECT_FALSE(Src->Dragging());
    }
}

TEST_F(DragTest, ManualDragWaitsForTheThresholdAndSurvivesItsTargetBeingFreed) {
    Src->SetDragMode(TDragMode::dmManual);
    // In manual mode the press is an ordinary mouse event, so OnMouseDown logs it, unlike the
    // automatic press.
    Src->MouseDown(TMouseButton::mbLeft, {}, 90, 5);
    // A threshold of 5 holds the drag back until the mouse has moved far enough from the press at
    // 90,5: 93,8 is not enough, 95,8 is.
    Src->BeginDrag(false, 5);
    Src->MouseMove({}, 93, 8); // over A, but not yet far enough
    EXPECT_EQ(Take(), (std::vector<std::string>{"mousedown", "start Src"}));
    Src->MouseMove({}, 95, 8);
    EXPECT_EQ(Take(), (std::vector<std::string>{"over A enter 5,8", "over A move 5,8"}));
    // Freeing the target under the mouse mid-drag leaves the release with no target: no drop, and
    // an end with nil.
    delete A;
    Src->MouseUp(TMouseButton::mbLeft, {}, 95, 8);
    EXPECT_EQ(Take(), std::vector<std::string>{"end Src nil 95,8"});
}

TEST_F(DragTest, ADropHandlerMayFreeTheSource) {
    struct Freer : TObject {
        TControl* Victim;
        void Drop(TObject*, TObject*, int, int) { delete Victim; }
    } freer;
    freer.Victim = Src;
    A->SetOnDragDrop(rtl::MethodOf<&Freer::Drop>(&freer));
    Src->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    Src->MouseUp(TMouseButton::mbLeft, {}, 95, 5);
    // The release with no move before it still gives A enter and move before the leave. The
    // handler frees Src, so no end event follows, and Src is no longer among the form's
    // components.
    EXPECT_EQ(Take(), (std::vector<std::string>{"start Src", "over A enter 5,5", "over A move 5,5",
                                                "over A leave 5,5"}));
    EXPECT_EQ(Form->FindComponent("Src"), nullptr);
}

TEST_F(DragTest, DockDragGoesToDockSitesOnly) {
    Src->SetDragKind(TDragKind::dkDock);
    Src->SetOnStartDock(rtl::MethodOf<&Recorder::StartDock>(&Rec));
    Src->SetOnEndDock(rtl::MethodOf<&Recorder::EndDock>(&Rec));
    B->SetDockSite(true);
    B->SetOnDockOver(rtl::MethodOf<&Recorder::DockOver>(&Rec));
    B->SetOnDockDrop(rtl::MethodOf<&Recorder::DockDrop>(&Rec));
    Src->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    Src->MouseMove({}, 95, 5); // A has drag handlers but is no dock site
    Src->MouseMove({}, 245, 5);
    Src->MouseUp(TMouseButton::mbLeft, {}, 245, 5);
    // Dock events go only to dock sites: A is passed over silently, while B gets enter, a move for
    // the mouse move and one for the release, then leave, dockdrop and an enddock naming B.
    EXPECT_EQ(Take(), (std::vector<std::string>{"startdock Src", "dockover B enter 5,5",
                                                "dockover B move 5,5", "dockover B move 5,5",
                                                "dockover B leave 5,5", "dockdrop B 5,5",
                                                "enddock Src B 5,5"}));
}

} // namespace
