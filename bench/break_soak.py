#!/usr/bin/env python3
"""Two breaks in a row, many times over: prints how the program ended each time.

  bench/break_soak.py [PROGRAM] [--no-room-runs N] [--live-runs N] [--seed S] [--unwaited]

PROGRAM is build/release/symbols unless named (cmake --workflow --preset
release builds it). Linux only: it reads /proc to see the program wait.

Output without room: the program writes to an output that takes nothing, a
pseudo-terminal stopped by Ctrl-S (XOFF) or a full pipe nobody reads, and
waits there in its first write; it then gets a SIGINT and, 1-200 microseconds
after it has taken that one, a second. Each run should end with status 255 within a second of the second
SIGINT, having written nothing more into the output. A run still going after
five seconds is killed and counted as hung.

Live terminal: the program writes to a pseudo-terminal that is read all the
time, and gets the two SIGINTs so at a moment picked at random over its run. No run may end by the signal once it has written.

With --unwaited the second SIGINT comes 1-200 microseconds after the first is
sent, whether or not the program has taken it: where the first was still
pending, the system holds one SIGINT for both, and a program on an output
without room rightly waits for room. gdb reads the program's count of breaks in
each run that hangs so: runs whose program counted one are counted apart.

A measurement, not a test: it prints its figures and what it saw, and says
whether every run met the mark; its status is 0 either way.
"""

import argparse
import os
import random
import select
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HANG_SECONDS = 5.0
MARK_SECONDS = 1.0
ONE_DELIVERED = "hung with 1 break counted: the system delivered one SIGINT for the two"


def wait_for_exit(process, seconds):
    """The moment (perf_counter) the process ended, or None after `seconds`."""
    deadline = time.perf_counter() + seconds
    try:
        pidfd = os.pidfd_open(process.pid)
    except (AttributeError, OSError):
        pidfd = None
    try:
        while True:
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            if pidfd is not None:
                if select.select([pidfd], [], [], left)[0]:
                    return time.perf_counter()
            elif process.poll() is not None:
                return time.perf_counter()
            else:
                time.sleep(0.0005)
    finally:
        if pidfd is not None:
            os.close(pidfd)


def blocked_call(pid):
    """The number of the system call `pid` sleeps in, or None while it runs."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as call:
            number = call.read().split()[0]
    except (OSError, IndexError):
        return None
    if state != "S" or not number.isdigit():
        return None
    return int(number)


def wait_until_in(pid, call, seconds=5.0):
    deadline = time.perf_counter() + seconds
    while time.perf_counter() < deadline:
        if blocked_call(pid) == call:
            return True
        time.sleep(0.0002)
    return False


def full_pipe():
    """A pipe whose write end takes nothing more: (read end, write end, filler size)."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    filler = 0
    for chunk in (b"~" * 4096, b"~"):
        try:
            while True:
                filler += os.write(write_end, chunk)
        except BlockingIOError:
            pass
    os.set_blocking(write_end, True)
    return read_end, write_end, filler


def write_call_number():
    """The number this system gives the write call: seen in a child that waits in one."""
    read_end, write_end, _ = full_pipe()
    child = subprocess.Popen(
        [sys.executable, "-c", "import os; os.write(1, b'x')"], stdout=write_end)
    os.close(write_end)
    number = None
    deadline = time.perf_counter() + 5
    while number is None and time.perf_counter() < deadline:
        number = blocked_call(child.pid)
        time.sleep(0.001)
    child.kill()
    child.wait()
    os.close(read_end)
    if number is None:
        sys.exit("cannot see where a process waits (/proc/PID/syscall)")
    return number


def stopped_terminal():
    """A pseudo-terminal whose output Ctrl-S has stopped: (controller, terminal)."""
    controller, terminal = os.openpty()
    os.write(controller, b"\x13")
    waits = select.poll()
    waits.register(terminal, select.POLLOUT)
    deadline = time.perf_counter() + 5
    while waits.poll(0):
        if time.perf_counter() > deadline:
            sys.exit("Ctrl-S did not stop the pseudo-terminal's output")
        time.sleep(0.001)
    return controller, terminal


def read_until(fd, marker, seconds=5.0):
    data = b""
    deadline = time.perf_counter() + seconds
    while not data.endswith(marker) and time.perf_counter() < deadline:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data


def read_to_end(fd):
    """What `fd` gives until its writers are gone: a pipe's read end, or a
    pseudo-terminal's controller once the last of its terminal's descriptors is
    closed."""
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def pending(pid, number):
    """Whether signal `number` waits to be taken by `pid`; False once it has ended."""
    bit = 1 << (number - 1)
    try:
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
    except OSError:
        return False
    if fields.get("State", "").strip().startswith(("Z", "X")):
        return False
    return any(int(fields.get(name, "0"), 16) & bit for name in ("SigPnd", "ShdPnd"))


def two_breaks(pid, rng, unwaited=False):
    """Sends SIGINT and, once the program has taken it, another 1-200 us later;
    gives the moment of the second. Two SIGINTs that meet while the first is
    still pending are one to the system, which no program can count twice: the
    second waits until the first is no longer pending, unless `unwaited`."""
    gap_ns = rng.randint(1, 200) * 1000
    os.kill(pid, signal.SIGINT)
    while not unwaited and pending(pid, signal.SIGINT):
        pass
    start = time.perf_counter_ns()
    while time.perf_counter_ns() - start < gap_ns:
        pass
    os.kill(pid, signal.SIGINT)
    return time.perf_counter()


def breaks_counted(pid):
    """The program's own count of breaks, read by gdb from its memory: as many
    as its handler ran. None where gdb or the count cannot be read."""
    try:
        shown = subprocess.run(
            ["gdb", "-q", "-batch", "-nx", "-p", str(pid), "-ex",
             "print (int) 'symbols::(anonymous namespace)::breaksCome'"],
            capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    for line in shown.splitlines():
        if line.startswith("$1 = "):
            return int(line[5:])
    return None


def environment():
    env = dict(os.environ)
    env["TERM"] = "dumb"
    return env


def no_room_run(program, output, write_call, rng, unwaited):
    """One run on an output without room: (outcome, seconds from the second SIGINT to the end)."""
    if output == "terminal":
        controller, out = stopped_terminal()
    else:
        read_end, out, filler = full_pipe()
    process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.PIPE, env=environment())
    if output == "pipe":
        os.close(out)
    try:
        if not wait_until_in(process.pid, write_call):
            process.kill()
            process.wait()
            return "never waited in its write", None
        second = two_breaks(process.pid, rng, unwaited)
        ended = wait_for_exit(process, HANG_SECONDS)
        if ended is None:
            counted = breaks_counted(process.pid) if unwaited else None
            process.kill()
            process.wait()
            if counted == 1:
                return ONE_DELIVERED, None
            if counted is not None:
                return f"hung with {counted} breaks counted: killed after 5 s", None
            return "hung: killed after 5 s", None
        process.wait()
        error = process.stderr.read()
        if output == "terminal":
            os.write(controller, b"\x11")  # Ctrl-Q: the output goes on
            os.write(out, b"\x01")
            written = read_until(controller, b"\x01")[:-1]
        else:
            written = read_to_end(read_end)[filler:]
        late = ended - second
        if process.returncode < 0:
            return f"ended by signal {-process.returncode}", late
        if process.returncode != 255:
            return f"status {process.returncode}", late
        if written:
            return f"255, but wrote {len(written)} bytes more", late
        if error:
            return "255, but wrote to the standard error", late
        if late > MARK_SECONDS:
            return "255, later than a second", late
        return "255 in time, nothing written", late
    finally:
        process.stderr.close()
        if output == "terminal":
            os.close(out)
            os.close(controller)
        else:
            os.close(read_end)


def run_time(program):
    """The median time of a run into a live pseudo-terminal, in seconds."""
    times = []
    for _ in range(20):
        controller, terminal = os.openpty()
        start = time.perf_counter()
        process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=terminal,
                                   stderr=subprocess.DEVNULL, env=environment())
        os.close(terminal)
        ended = wait_for_exit(process, HANG_SECONDS)
        process.wait()
        read_to_end(controller)
        os.close(controller)
        if ended is not None:
            times.append(ended - start)
    return statistics.median(times)


def live_run(program, span, rng, unwaited):
    """One run into a live pseudo-terminal: its outcome."""
    controller, terminal = os.openpty()
    process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=terminal,
                               stderr=subprocess.PIPE, env=environment())
    os.close(terminal)
    written = b""
    try:
        delay = rng.uniform(0, span)
        start = time.perf_counter()
        while time.perf_counter() - start < delay:
            pass
        two_breaks(process.pid, rng, unwaited)
        ended = wait_for_exit(process, HANG_SECONDS)
        if ended is None:
            process.kill()
            process.wait()
            return "hung: killed after 5 s"
        process.wait()
        written = read_to_end(controller)
        error = process.stderr.read()
    finally:
        process.stderr.close()
        os.close(controller)
    if process.returncode < 0:
        if written:
            return f"ended by signal {-process.returncode} after writing (a fault)"
        return f"ended by signal {-process.returncode} before writing"
    if error:
        return f"status {process.returncode}, with a report (a fault)"
    if process.returncode == 255:
        return "255, ^C" if written.endswith(b"^C\r\r\n") else "255, without ^C (a fault)"
    if process.returncode == 0:
        return "0, the whole run"
    return f"status {process.returncode} (a fault)"


def tally(outcomes):
    for outcome, count in sorted(outcomes.items(), key=lambda item: -item[1]):
        print(f"  {count:5d}  {outcome}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build/release/symbols"))
    parser.add_argument("--no-room-runs", type=int, default=300, help="per output without room")
    parser.add_argument("--live-runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=20261227)
    parser.add_argument("--unwaited", action="store_true",
                        help="send the second SIGINT 1-200 us after the first is sent, not taken")
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} is not built: cmake --workflow --preset release")
    rng = random.Random(arguments.seed)
    write_call = write_call_number()
    print(f"{program}")
    print(f"seed {arguments.seed}; in every run a SIGINT, and another 1-200 us after the "
          + ("first was sent" if arguments.unwaited else "program has taken the first"))

    all_met = True
    for output, label in (("terminal", "a pseudo-terminal stopped by Ctrl-S"),
                          ("pipe", "a full pipe nobody reads")):
        outcomes = {}
        lates = []
        for _ in range(arguments.no_room_runs):
            outcome, late = no_room_run(program, output, write_call, rng, arguments.unwaited)
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
            if late is not None:
                lates.append(late)
        met = outcomes.get("255 in time, nothing written", 0)
        merged = outcomes.get(ONE_DELIVERED, 0)
        all_met = all_met and met + merged == arguments.no_room_runs
        print(f"\noutput without room, {label}: {met}/{arguments.no_room_runs} ended with 255 within "
              f"a second of the second SIGINT, nothing more written"
              + (f", or hung having been given one" if merged else ""))
        tally(outcomes)
        if lates:
            print(f"  from the second SIGINT to the end: median {percentile(lates, 0.5) * 1e3:.1f}"
                  f" ms, 99th percentile {percentile(lates, 0.99) * 1e3:.1f} ms,"
                  f" longest {max(lates) * 1e3:.1f} ms")

    span = 1.2 * run_time(program)
    outcomes = {}
    for _ in range(arguments.live_runs):
        outcome = live_run(program, span, rng, arguments.unwaited)
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
    faults = sum(count for outcome, count in outcomes.items()
                 if "fault" in outcome or "hung" in outcome)
    all_met = all_met and faults == 0
    print(f"\nlive pseudo-terminal, the first SIGINT 0-{span * 1e6:.0f} us after the start: "
          f"{arguments.live_runs - faults}/{arguments.live_runs} with no death by signal "
          f"once written, no report, no hang")
    tally(outcomes)
    print("\nevery run met the mark" if all_met else "\nsome runs missed the mark")


if __name__ == "__main__":
    main()
