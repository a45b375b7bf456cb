/*
 * Drives the test control as an in-place OLE object inside a real top-level container window on
 * the headless window layer. The fixture registers a container class once and creates a container
 * and an ambient site for each test. It attaches the site through IOleObject::SetClientSite before
 * any verb and detaches it in TearDown. Tests cover the control's life before activation,
 * placement and resizing by DoVerb and SetObjectRects, click routing in user versus designer mode,
 * and event names from class information. They also check drawing through IViewObject2 into a
 * memory DC without activation.
 */
#include <gtest/gtest.h>

#include "platform/com/DataObject.h"
#include "platform/com/HostHelpers.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/MessageApi.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowApi.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// A container: a top-level window that records the clicks it gets.
TPoint g_containerClick{-1, -1};
// Stores the click position in the container's client coordinates, so a test can tell whether a
// click reached the container or was kept by the control.
LRESULT ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) g_containerClick = PointFromLParam(lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class InPlaceTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The window class is registered once per process, and later fixtures reuse it.
        if (!IsClassRegistered("TestContainer")) {
            WNDCLASS wc;
            wc.lpszClassName = "TestContainer";
            wc.lpfnWndProc = &ContainerProc;
            RegisterClass(wc);
        }
        container = CreateWindow("TestContainer", "container", WS_VISIBLE, 0, 0, 300, 200, 0);
        ASSERT_TRUE(container);
        site = ComPtr<TAmbientSite>(new TAmbientSite(true));
        control = Create("kvTestServer.kvTestControl");
        object = ComPtr<IUnknown>(control.Get()).As<IOleObject>();
        inPlace = ComPtr<IUnknown>(control.Get()).As<IOleInPlaceObject>();
        ASSERT_TRUE(object && inPlace);
        // The site must be set before DoVerb; the click test later turns the same site to designer
        // mode with SetUserMode(false).
        ASSERT_EQ(object->SetClientSite(site.Get()), S_OK);
        // Cleared after setup so a click left over from an earlier test cannot satisfy an
        // expectation.
        g_containerClick = {-1, -1};
    }
    void TearDown() override {
        // Releases the interfaces, clears the site so the control drops its reference to it, and
        // destroys the container only after the control is gone.
        inPlace.Reset();
        if (object) object->SetClientSite(nullptr);
        object.Reset();
        control.Reset();
        DestroyWindow(container);
        ServerFixture::TearDown();
    }
    HWND ControlWindow() {
        OLEHWND window = 0;
        // Fails the calling test, not the fixture, when the control has no window, as happens
        // before activation.
        EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
        return static_cast<HWND>(window);
    }

    HWND container{0};
    ComPtr<TAmbientSite> site;
    ComPtr<IDispatch> control;
    ComPtr<IOleObject> object;
    ComPtr<IOleInPlaceObject> inPlace;
};

TEST_F(InPlaceTest, BeforeActivationTheControlIsParkedOutOfSight) {
    OLEHWND window = 0;
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
    Dispatch(control).Put("Count", Variant(3)); // it works without a container
    EXPECT_EQ(Dispatch(control).Get("Count").ToInt(), 3);
}

TEST_F(InPlaceTest, ActivationPlacesTheControlInTheContainerAndResizesFollow) {
    const OLERECT at{10, 20, 130, 100};
    // The rectangle {10, 20, 130, 100} gives a 120 by 80 window: 130 - 10 = 120 and 100 - 20 = 80.
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, container, &at), S_OK);
    HWND window = ControlWindow();
    EXPECT_EQ(GetParent(window), container);
    TRect r;
    GetWindowRect(window, r);
    EXPECT_EQ(r.Width(), 120);
    EXPECT_EQ(r.Height(), 80);

    const OLERECT bigger{0, 0, 200, 150};
    // Resizing to {0, 0, 200, 150} makes the client area 200 by 150, so the container point (150,
    // 120) probed below lies inside the control.
    ASSERT_EQ(inPlace->SetObjectRects(&bigger, &bigger), S_OK);
    GetClientRect(window, r);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.Height(), 150);

    Dispatch(control).Put("Color", Variant(0x00FF00)); // green, as 0x00BBGGRR
    Headless::Pump();
    const uint32_t pixel = Headless::PixelAt(container, {150, 120});
    EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u) << std::hex << pixel;

    const OLERECT inverted{50, 50, 10, 10};
    EXPECT_EQ(inPlace->SetObjectRects(&inverted, nullptr), E_INVALIDARG);
    // A null site and a handle that is no window must be refused, not dereferenced.
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, 0x7FFFFFFF, &at), E_INVALIDARG)
        << "not a window";
    ComPtr<IOleInPlaceActiveObject> active = ComPtr<IUnknown>(control.Get()).As<IOleInPlaceActiveObject>();
    ASSERT_TRUE(active);
    OLEHWND same = 0;
    EXPECT_EQ(active->GetWindow(&same), S_OK);
    EXPECT_EQ(same, static_cast<OLEHWND>(window));
    // After deactivation the control has no window again, just as before activation.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    OLEHWND none = 0;
    EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
}

TEST_F(InPlaceTest, AClickIsAnEventForTheUserAndTheContainersInADesigner) {
    ComPtr<TEventSink> sink(new TEventSink);
    TPoint clicked{-1, -1};
    // Event id 4 carries the click position as its first two arguments.
    sink->On(4, [&](TEventArgs& args) { clicked = {args.Value(0).ToInt(), args.Value(1).ToInt()}; });
    TEventConnection connection(control.Get(), IID_IkvTestControlEvents, sink.Get());
    const OLERECT at{10, 20, 130, 100};
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, container, &at), S_OK);
    Headless::Pump();

    // A click at container point (15, 25) on a control placed at (10, 20) must arrive as control
    // point (5, 5) and must not reach the container.
    Headless::Click(Headless::ScreenPoint(container, {15, 25}));
    Headless::Pump();
    EXPECT_EQ(clicked, (TPoint{5, 5}));
    EXPECT_EQ(g_containerClick, (TPoint{-1, -1}));

    site->SetUserMode(false);
    clicked = {-1, -1};
    // In designer mode the control raises no event and passes the click through, so the container
    // records (30, 40) as given.
    Headless::Click(Headless::ScreenPoint(container, {30, 40}));
    Headless::Pump();
    EXPECT_EQ(clicked, (TPoint{-1, -1})) << "no event in a designer";
    EXPECT_EQ(g_containerClick, (TPoint{30, 40}));
}

TEST_F(InPlaceTest, TheClassInformationNamesTheEvents) {
    TEventInterface events = EventInterfaceOf(control.Get());
    EXPECT_EQ(events.iid, IID_IkvTestControlEvents);
    EXPECT_EQ(events.names.at(4), "OnClick");
    // The names are indexed by event id, and id 4 is the click event handled in the previous test.
    EXPECT_EQ(events.names.size(), 5u);
}

} // namespace

namespace {

TEST_F(InPlaceTest, TheControlDrawsIntoAnyDeviceContext) {
    Dispatch(control).Put("Color", Variant(0xFF0000)); // blue, as 0x00BBGGRR
    ComPtr<IViewObject2> view = ComPtr<IUnknown>(control.Get()).As<IViewObject2>();
    ASSERT_TRUE(view);
    OLESIZE size{};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
    EXPECT_EQ(size.cx, 3175) << "120 pixels in hundredths of a millimetre";

    // A memory DC with a 200 by 120 bitmap; no window or activation is needed for drawing.
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(200, 120);
    SelectObject(dc, bitmap);
    const OLERECT bounds{20, 10, 140, 90};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // With bounds {20, 10, 140, 90}, point (100, 70) lies inside and (150, 100) lies outside on
    // both axes.
    EXPECT_EQ(GetPixel(dc, 100, 70), RGB(0, 0, 255));
    EXPECT_NE(GetPixel(dc, 150, 100), RGB(0, 0, 255)) << "nothing outside the bounds";
    // A null DC, null bounds, or an aspect other than content are each refused with their own
    // error code.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, 0, &bounds, nullptr, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, nullptr, nullptr, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(view->Draw(4, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

} // namespace
