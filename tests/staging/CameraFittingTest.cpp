// Camera fitting to the screen's proportions, the virtual-camera rig, and the field-of-view copier.
#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/VirtualCamera.h"
#include "casework/engine/camera/VirtualCameraRig.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/staging/CameraConstantWidth.h"
#include "casework/staging/CopyCam.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using ::testing::ElementsAre;

// Checks how CameraConstantWidth turns an authored vertical field of view into one that suits the
// screen's proportions, and where it writes the result: to the camera, to the virtual camera a rig
// has chosen, or to a local one. The fitter reads the authored value once and starts writing about
// a hundredth of a second later, so tests step a few frames before they look. Further tests cover
// the rig's choice of virtual camera, the choice of main camera and CopyCam. On the fixture's 1080
// x 2340 screen, 60 degrees becomes 70.26.
class CameraFittingTest : public ::testing::Test {
protected:
    World world{WorldSettings{.fixedDeltaTime = 0.02f, .screenSize = {1080, 2340}}};
    SceneObject& cameraObject = world.createObject("Main Camera");
    Camera& camera = *cameraObject.add<Camera>(); // 60 degrees vertical

    CameraConstantWidth& addFitter() { return *cameraObject.add<CameraConstantWidth>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(0.02f);
    }
};

/// The camera's field of view after the fitter has started writing, on its own world.
float fittedFieldOfView(glm::ivec2 screen, float widthOrHeight, bool min, float authored = 60.0f,
                        float* horizontalFov = nullptr) {
    World w{WorldSettings{.screenSize = screen}};
    SceneObject& o = w.createObject("Main Camera");
    Camera& cam = *o.add<Camera>();
    // Written before the first frame, since the fitter takes its starting value then and ignores
    // later changes.
    cam.fieldOfView = authored;
    auto& fitter = *o.add<CameraConstantWidth>();
    fitter.WidthOrHeight = widthOrHeight;
    fitter.Min = min;
    // The first frame sets up at 0.02 s, so the gate is due at 0.03 s. The second frame, at 0.04
    // s, opens it after its own fitting, and the third is the first to write.
    for (int i = 0; i < 3; ++i)
        w.frame(0.02f);
    if (horizontalFov) *horizontalFov = fitter.horizontalFov;
    return cam.fieldOfView;
}

TEST(CameraFitting, WorkedFiguresOnTwoScreensWithBlendsAndFloor) {
    struct Case {
        glm::ivec2 screen;
        float widthOrHeight;
        bool min;
        float expected;
    };
    // At the 1440 x 2560 proportions, 60 degrees vertical is 2*atan(tan(30)*0.5625) = 35.98
    // horizontal. Keeping that on 1080 x 2340 takes 2*atan(0.3248/0.4615) = 70.26 vertical, and on
    // 1080 x 1440 it takes 46.83. Blend 0 gives this fitted value, 1 the authored one and 0.5
    // their mean, 65.13; blends of 2 and -1 act like 1 and 0. In the cases with min set, the
    // result is the larger of fitted and authored, even at blend 1.
    for (const Case c : {Case{{1080, 2340}, 0.0f, false, 70.26f}, Case{{1080, 2340}, 0.5f, false, 65.13f},
                         Case{{1080, 2340}, 0.0f, true, 70.26f}, Case{{1080, 2340}, 1.0f, true, 70.26f},
                         Case{{1080, 1440}, 0.0f, false, 46.83f}, Case{{1080, 1440}, 0.0f, true, 60.0f},
                         Case{{1080, 2340}, 1.0f, false, 60.0f}, Case{{1080, 2340}, 2.0f, false, 60.0f},
                         Case{{1080, 2340}, -1.0f, false, 70.26f}}) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.x << "x" << c.screen.y << " blend " << c.widthOrHeight << " min " << c.min);
        float horizontal = 0.0f;
        EXPECT_NEAR(fittedFieldOfView(c.screen, c.widthOrHeight, c.min, 60.0f, &horizontal), c.expected,
                    0.005f);
        EXPECT_NEAR(horizontal, 35.98f, 0.005f);
    }
}

TEST(CameraFitting, ReferenceProportionsKeepTheAuthoredFieldOfViewForEveryBlend) {
    // At these proportions the fitted value equals the authored one, so a blend mixes 52 with 52
    // and even 3.0 changes nothing.
    for (const float blend : {0.0f, 0.25f, 0.5f, 1.0f, 3.0f})
        for (const bool min : {false, true})
            EXPECT_NEAR(fittedFieldOfView({1440, 2560}, blend, min, 52.0f), 52.0f, 1e-4f)
                << "blend " << blend << " min " << min;
}

TEST_F(CameraFittingTest, NothingIsWrittenDuringTheFirstHundredthOfASecond) {
    addFitter();
    camera.fieldOfView = 60.0f;
    world.frame(0.004f); // set-up at t = 0.004: the gate opens at 0.014
    for (int i = 0; i < 2; ++i) {
        world.frame(0.004f);
        EXPECT_EQ(camera.fieldOfView, 60.0f) << "t = " << world.time();
    }
    world.frame(0.004f); // t = 0.016: the delayed call runs after this frame's fitting
    EXPECT_EQ(camera.fieldOfView, 60.0f);
    world.frame(0.004f);
    EXPECT_NEAR(camera.fieldOfView, 70.26f, 0.005f);
}

TEST_F(CameraFittingTest, InitialFieldOfViewIsTakenOnceBeforeTheFirstFrame) {
    auto& fitter = addFitter();
    frames(1);
    camera.fieldOfView = 10.0f; // a later authored change is not picked up
    frames(2);
    EXPECT_EQ(fitter.initialFov, 60.0f);
    EXPECT_NEAR(camera.fieldOfView, 70.26f, 0.005f);
}

TEST_F(CameraFittingTest, RigTargetFollowsTheActiveVirtualCameraAndLocalWinsOverIt) {
    auto& rig = *cameraObject.add<VirtualCameraRig>();
    SceneObject& wide = world.createObject("Wide");
    auto& wideCam = *wide.add<VirtualCamera>();
    SceneObject& close = world.createObject("Close");
    auto& closeCam = *close.add<VirtualCamera>();
    closeCam.priority = 20;
    auto& fitter = addFitter();
    fitter.lensarBrain = Ref<VirtualCameraRig>(&rig);
    frames(3);
    EXPECT_NEAR(closeCam.lens.fieldOfView, 70.26f, 0.005f); // highest priority is active
    EXPECT_EQ(wideCam.lens.fieldOfView, 60.0f);

    close.setActive(false); // the change of active virtual camera is followed at once
    closeCam.lens.fieldOfView = 60.0f;
    // One frame is enough: the gate has been open since the third frame, and a new target does not
    // close it again.
    frames(1);
    EXPECT_NEAR(wideCam.lens.fieldOfView, 70.26f, 0.005f);

    SceneObject& local = world.createObject("Local");
    auto& localCam = *local.add<VirtualCamera>();
    localCam.priority = 0;
    fitter.Local = true;
    fitter.VirtualCamera = Ref<VirtualCamera>(&localCam);
    // 55 and 50 differ from both 60 and the fitted 70.26, so a stray write to Wide or to the
    // camera would show in the checks below.
    wideCam.lens.fieldOfView = 55.0f;
    camera.fieldOfView = 50.0f;
    rig.setEnabled(false); // keep the rig from putting the lens on the camera: only the fitter writes here
    frames(2);
    EXPECT_NEAR(localCam.lens.fieldOfView, 70.26f, 0.005f);
    EXPECT_EQ(wideCam.lens.fieldOfView, 55.0f);
    EXPECT_EQ(camera.fieldOfView, 50.0f);
}

TEST_F(CameraFittingTest, RigWithoutLiveVirtualCameraWritesNothingAndADestroyedRigFallsBackToTheCamera) {
    SceneObject& rigObject = world.createObject("Rig");
    auto& rig = *rigObject.add<VirtualCameraRig>();
    SceneObject& vc = world.createObject("Vc");
    auto& vcam = *vc.add<VirtualCamera>();
    // Leaves the rig without a live virtual camera. As long as the rig exists the fitter then
    // writes nothing, rather than falling back to the camera.
    vcam.enabled = false;
    auto& fitter = addFitter();
    fitter.lensarBrain = Ref<VirtualCameraRig>(&rig);
    frames(3);
    EXPECT_EQ(camera.fieldOfView, 60.0f);
    EXPECT_EQ(vcam.lens.fieldOfView, 60.0f);
    world.destroy(rigObject);
    frames(2); // gone at the end of the first frame; the fitter writes to the camera in the next

    EXPECT_NEAR(camera.fieldOfView, 70.26f, 0.005f);
}

TEST_F(CameraFittingTest, RigPutsTheActiveLensAndPlacementOnItsCamera) {
    auto& rig = *cameraObject.add<VirtualCameraRig>();
    SceneObject& a = world.createObject("A");
    a.setPosition({1, 2, 3});
    a.add<VirtualCamera>()->lens.fieldOfView = 40.0f;
    SceneObject& b = world.createObject("B");
    b.add<VirtualCamera>()->lens.fieldOfView = 45.0f; // same priority: the first in hierarchy order wins
    // Asked before a frame has run: the choice is made on demand, and the frame then applies its
    // lens and position to the camera.
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &a);
    frames(1);
    EXPECT_EQ(camera.fieldOfView, 40.0f);
    EXPECT_EQ(cameraObject.position(), glm::vec3(1, 2, 3));
}

TEST_F(CameraFittingTest, MissingTargetsAreReportedOnceNamingObjectAndField) {
    test::LogCapture capture(world.log());
    SceneObject& bare = world.createObject("Bare");
    // Bare has no Camera to write to. The second fitter has one, but Local asks for a virtual
    // camera that is not set, and the camera is not used in its place.
    bare.add<CameraConstantWidth>();
    auto& local = addFitter();
    local.Local = true;
    frames(4);
    EXPECT_THAT(capture.lines,
                ElementsAre("error: CameraConstantWidth on \"Bare\": camera is missing",
                            "error: CameraConstantWidth on \"Main Camera\": VirtualCamera is missing"));
    EXPECT_EQ(camera.fieldOfView, 60.0f);
}

TEST_F(CameraFittingTest, CopyCamFollowsTheOtherCameraEveryFrame) {
    SceneObject& second = world.createObject("Second");
    Camera& secondCam = *second.add<Camera>();
    second.add<CopyCam>()->CopyCamera = Ref<Camera>(&camera);
    camera.fieldOfView = 33.0f;
    frames(1);
    EXPECT_EQ(secondCam.fieldOfView, 33.0f);
    // A second value shows that copying goes on after the first frame.
    camera.fieldOfView = 44.0f;
    frames(1);
    EXPECT_EQ(secondCam.fieldOfView, 44.0f);
}

TEST_F(CameraFittingTest, LiveVirtualCamerasAreListedAsTheyComeAndGoAndTiesFollowHierarchyOrder) {
    auto& rig = *cameraObject.add<VirtualCameraRig>();
    auto live = [&] { return world.liveComponents<VirtualCamera>().size(); };
    SceneObject& a = world.createObject("A");
    a.add<VirtualCamera>();
    SceneObject& holder = world.createObject("Holder");
    SceneObject& b = world.createObject("B", &holder);
    b.add<VirtualCamera>();
    SceneObject& mold = world.createTemplate("Mold");
    mold.add<VirtualCamera>()->priority = 99; // a template is never a choice
    EXPECT_EQ(live(), 2u);
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &a);

    // B sits below Holder, so moving Holder ahead of A puts B first in hierarchy order, and the
    // tie goes to B.
    holder.setSiblingIndex(0); // the choice is made again at once after a re-ordering
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &b);
    holder.setActive(false);
    EXPECT_EQ(live(), 1u);
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &a);

    // The copy is live, unlike its template, and brings the priority of 99, so it beats both A and
    // B.
    SceneObject& copy = world.instantiate(mold);
    EXPECT_EQ(live(), 2u);
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &copy);
    world.destroy(copy); // being destroyed already takes it out of the choice
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &a);
    frames(1);
    EXPECT_EQ(live(), 1u);
    holder.setActive(true);
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &b);
    // The rig is not told of a plain field write, so it keeps B, chosen at equal priority, until
    // the next frame makes the choice again and 11 wins.
    a.get<VirtualCamera>()->priority = 11; // a plain field write counts from the next choice
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &b);
    frames(1);
    EXPECT_EQ(&rig.activeVirtualCamera()->object(), &a);
    world.destroy(a);
    // Takes B with it as a child of Holder, so no virtual camera remains and the rig's choice is
    // null.
    world.destroy(holder);
    frames(1);
    EXPECT_EQ(live(), 0u);
    EXPECT_EQ(rig.activeVirtualCamera(), nullptr);
}

TEST_F(CameraFittingTest, MainCameraIsTheFirstTaggedLiveCameraElseTheFirstCamera) {
    SceneObject& tagged = world.createObject("Tagged");
    Camera& second = *tagged.add<Camera>();
    EXPECT_EQ(world.mainCamera(), &camera); // nothing tagged: the first in hierarchy order
    tagged.setTag("MainCamera");
    EXPECT_EQ(world.mainCamera(), &second);
    // The tag does not help a camera that is not live, so the untagged one is chosen again; once
    // that is inactive as well, the result is null.
    second.enabled = false;
    EXPECT_EQ(world.mainCamera(), &camera);
    cameraObject.setActive(false);
    EXPECT_EQ(world.mainCamera(), nullptr);
}

} // namespace
} // namespace casework
