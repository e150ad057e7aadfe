# The environment every test that needs a display runs with (tests labelled
# "display", on $DISPLAY or a private Xvfb through scripts/with-display).
# WebKit's sandbox cannot start in the test containers, so these tests, and
# only they, turn it off; this is the one place that does. The application
# itself never sets it. Use it as "${ANIMORA_DISPLAY_TEST_ENV};<more>".
set(ANIMORA_DISPLAY_TEST_ENV "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1")
