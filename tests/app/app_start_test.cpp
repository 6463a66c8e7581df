// The start-up with the screens' steps, as the app library runs it: the bundled faces
// and the quit question in place once the start has run.
#include "app/app_start.h"

#include "app/core/lifecycle/quit_question.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/shared/confirm_dialog.h"
#include "tests/app/core/startup/startup_fixture.h"

#include <QFontDatabase>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

class AppStartTest : public StartupTest
{
protected:
    // A window start through the product's screen steps; false when it did not finish.
    bool startWithScreens()
    {
        runner.answerValue("launchMode", EncodableValue("window"));
        StartupOptions options = testOptions();
        addScreenSteps(options);
        start(options);
        return startupOutcome() == StartupOutcome::finished;
    }
};

} // namespace

TEST_F(AppStartTest, TheScreensBringTheFacesAndTheQuitDialog)
{
    ASSERT_TRUE(startWithScreens()) << startupFailure().toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(appFontFamily)) << "the bundled faces are registered";
    using Question = QCoro::Task<bool> (*)(ConfirmRequest);
    const Question *asked = quitQuestion().target<Question>();
    ASSERT_NE(asked, nullptr) << "a quit with running tasks asks the user";
    EXPECT_EQ(*asked, &confirmWithDialog);
}
