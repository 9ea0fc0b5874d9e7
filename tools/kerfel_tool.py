"""Command-line glue shared by the KLayout scripts of kerfel-import and kerfel-export."""
import argparse
import sys


class ToolError(Exception):
    """An input or usage error, reported as one "ERROR| " line and exit status 1."""


class ArgumentParser(argparse.ArgumentParser):
    """Reports usage errors as ToolError instead of argparse's own text and exit status 2."""

    def error(self, message):
        raise ToolError("%s: %s (see %s -h)" % (self.prog, message, self.prog))


def command_line(script_globals):
    """The arguments klayout-batch handed over as the variables kerfel_argc, kerfel_arg<i>."""
    count = int(script_globals.get("kerfel_argc", 0))
    return [script_globals["kerfel_arg%d" % i] for i in range(count)]


def run(main, script_globals):
    """Runs main(arguments); a ToolError ends the process with its message and status 1."""
    failure = None
    try:
        main(command_line(script_globals))
    except ToolError as error:
        failure = error
    if failure is not None:
        print("ERROR| %s" % failure)
    sys.stdout.flush()
    # Outside the except block: KLayout turns a sys.exit raised while an exception is being
    # handled into exit status 0.
    if failure is not None:
        sys.exit(1)
