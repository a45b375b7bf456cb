/*
 * Checks the thread's pending error object. Text set on one thread is absent on another, and
 * GetErrorInfo hands the object over, so a second read gets S_FALSE and nothing. An object built
 * through CreateErrorInfo can be installed with SetErrorInfo and read back as UTF-8.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

using namespace kv;

TEST(ErrorInfo, IsTakenOnceAndBelongsToItsThread) {
    SetErrorInfoText("Incorrect intervall", "Source", IDispatch::Iid);

    std::string other = "unset";
    // Joining before the check makes the thread's write to other visible here.
    std::thread([&] { other = TakeErrorInfoText(); }).join();
    EXPECT_EQ(other, "") << "another thread has no error";

    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
    Bstr description, source;
    GUID guid{};
    info->GetDescription(description.Out());
    info->GetSource(source.Out());
    info->GetGUID(&guid);
    EXPECT_EQ(description.Utf8(), "Incorrect intervall");
    EXPECT_EQ(source.Utf8(), "Source");
    EXPECT_EQ(guid, IDispatch::Iid);

    ComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, again.Out()), S_FALSE) << "GetErrorInfo hands the object over";
    EXPECT_FALSE(again);
}

TEST(ErrorInfo, CreateErrorInfoBuildsAnObjectAHostCanSet) {
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.Out()), S_OK);
    std::u16string text = u"Stra\u00DFe";
    create->SetDescription(text.data());
    auto info = create.As<IErrorInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(SetErrorInfo(0, info.Get()), S_OK);
    // The UTF-16 description comes back as UTF-8, where its one non-ASCII character takes two
    // bytes.
    EXPECT_EQ(TakeErrorInfoText(), "Stra\xC3\x9F"
                                   "e");
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}
