# Ctrl-C is held back from here on, while Python imports the command, so that
# main() tells it as the end of the run, as it tells one that comes later.
import signal

signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})

from tellwick_packager.cli import main  # noqa: E402

main()
