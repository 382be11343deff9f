// The handle owner: which values mean "no handle", that a handle is closed exactly
// once however it is moved, and that a selection puts the previous object back.
#include "base/win32/OwnedHandle.h"

#include <gtest/gtest.h>

#include <utility>

#include <windows.h>

namespace base::win32 {
namespace {

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

TEST(OwnedHandle, NullAndTheInvalidValueBothMeanNoKernelHandle) {
  // CreateFileW fails with one, OpenProcess with the other.
  for (HANDLE none : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    OwnedHandle owner(none);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(owner.Close());  // nothing to close is no failure
  }
  OwnedHandle missing(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing);
}

TEST(OwnedHandle, ClosesOnceThroughMovesAndNeverAfterRelease) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  {
    OwnedHandle first(event);
    OwnedHandle second(std::move(first));
    EXPECT_FALSE(first);
    OwnedHandle third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), event);
    EXPECT_TRUE(IsOpen(event));
  }
  EXPECT_FALSE(IsOpen(event));

  HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(kept, nullptr);
  {
    OwnedHandle owner(kept);
    EXPECT_EQ(owner.Release(), kept);
  }
  EXPECT_TRUE(IsOpen(kept));
  OwnedHandle cleanup(kept);
  EXPECT_TRUE(cleanup.Close());
  EXPECT_FALSE(IsOpen(kept));
}

TEST(OwnedHandle, ResetClosesTheHandleItReplaces) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(first && second);
  OwnedHandle owner(first);
  owner.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
}

TEST(Selection, PutsThePreviousObjectBackAndLeavesTheObjectToItsOwner) {
  OwnedMemoryDc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_PEN);
  OwnedPen pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  ASSERT_TRUE(pen);
  {
    Selection selected(dc.Get(), pen.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), before);
  LOGPEN described{};
  EXPECT_EQ(GetObjectW(pen.Get(), sizeof described, &described), static_cast<int>(sizeof described));
}

}  // namespace
}  // namespace base::win32
