// What the front end makes of a success without a token, and of an account service it cannot
// reach: the back end's error, with no credential in its text.
#include <gmock/gmock.h>

#include "host/AccountSignIn.h"

namespace velora::installer::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(AccountSignInTest, ASuccessWithoutATokenIsTheBackEndsError) {
    for (const char* body : {R"({"firstName": "Ada"})", "<html>welcome</html>"}) {
        SCOPED_TRACE(body);
        const SignInOutcome outcome = AccountSignIn::interpret(200, body, "http://a/signin");
        EXPECT_EQ(outcome.result, SignInOutcome::Result::BackendError);
        EXPECT_EQ(outcome.details,
                  "The account service at http://a/signin gave an answer without an access token");
    }
}

TEST(AccountSignInTest, AServiceOutOfReachIsTheBackEndsErrorNamingNoCredential) {
    for (const ProxyRoute& proxy :
         {ProxyRoute{}, ProxyRoute{"http://user:SECRET-url@127.0.0.1:1", "user", "SECRET-pw"}}) {
        SCOPED_TRACE(proxy.address);
        const SignInOutcome outcome =
            AccountSignIn("http://127.0.0.1:1/signin", proxy, 5).signIn("a@b.org", "SECRET-account");
        EXPECT_EQ(outcome.result, SignInOutcome::Result::BackendError);
        EXPECT_THAT(outcome.details,
                    HasSubstr("Cannot reach the account service at http://127.0.0.1:1/signin: "));
        EXPECT_THAT(outcome.details, Not(HasSubstr("SECRET")));
    }
}

}  // namespace
}  // namespace velora::installer::test
