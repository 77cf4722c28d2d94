// What the front end makes of the account service's answers, and of a service it cannot reach:
// a token only from a well-formed success, the user's fault only for refused credentials, and no
// credential in any text.
#include <gmock/gmock.h>

#include "host/AccountSignIn.h"

namespace velora::installer::test {
namespace {

using Result = SignInOutcome::Result;

struct AnswerCase {
    const char* name;
    long status;
    std::string body;
    Result result;
    std::string text;  // the token when signed in, else the details
};

class AccountSignInAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AccountSignInAnswerTest, IsReadAsTheServiceMeantIt) {
    const SignInOutcome outcome =
        AccountSignIn::interpret(GetParam().status, GetParam().body, "http://a/signin");
    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_EQ(
        outcome.result == Result::SignedIn ? outcome.accessToken + "|" + outcome.firstName : outcome.details,
        GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, AccountSignInAnswerTest, ::testing::Values(
    AnswerCase{"Success", 200, R"({"accessToken": "t1", "firstName": "Ada", "lastName": "L", "email": "a@b"})", Result::SignedIn, "t1|Ada"},
    AnswerCase{"SuccessWithoutToken", 200, R"({"firstName": "Ada"})", Result::BackendError,
               "The account service at http://a/signin gave an answer without an access token"},
    AnswerCase{"SuccessThatIsNoJson", 200, "<html>welcome</html>", Result::BackendError,
               "The account service at http://a/signin gave an answer without an access token"},
    AnswerCase{"RefusedWithReason", 401, R"({"error": "Account locked"})", Result::Refused, "Account locked"},
    AnswerCase{"ForbiddenWithoutReason", 403, "", Result::Refused, "the account service refused the credentials"},
    AnswerCase{"NotFound", 404, R"({"error": "x"})", Result::BackendError, "The account service at http://a/signin answered HTTP 404"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AccountSignInTest, AServiceOutOfReachIsTheBackEndsErrorNamingNoCredential) {
    const ProxyRoute viaClosedProxy{"http://proxyuser:SECRET-in-url@127.0.0.1:1", "proxyuser",
                                    "SECRET-proxy"};
    for (const auto& [endPoint, proxy, details] :
         {std::tuple{std::string(), ProxyRoute{}, std::string("No sign-in address is configured")},
          std::tuple{std::string("http://127.0.0.1:1/signin"), ProxyRoute{},
                     std::string("Cannot reach the account service at http://127.0.0.1:1/signin: ")},
          std::tuple{std::string("http://127.0.0.1:1/signin"), viaClosedProxy,
                     std::string("Cannot reach the account service")}}) {
        SCOPED_TRACE(endPoint + " via " + proxy.address);
        const SignInOutcome outcome = AccountSignIn(endPoint, proxy, 5).signIn("a@b.org", "SECRET-account");
        EXPECT_EQ(outcome.result, Result::BackendError);
        EXPECT_THAT(outcome.details, ::testing::StartsWith(details));
        EXPECT_THAT(outcome.details, ::testing::Not(::testing::HasSubstr("SECRET")));
    }
}

}  // namespace
}  // namespace velora::installer::test
