"""The player's mover in numbers, so the course is laid out for jumps the character really makes.

The constants are the ones `player.py` gives the ControlPlayer; `airtime` steps the jump the way the
controller does at 60 frames a second: the take-off speed holds while the ground probe still touches and
the fall timeout runs, then gravity pulls. Sections size their gaps and steps with the helpers below.
"""
import math

TARGET_SPEED = 6.0      # run speed on top of the size (speed = TARGET_SPEED + size)
JUMP_HEIGHT = 1.2       # at size 2; scales with size / 2
GRAVITY = -15.0
FALL_TIMEOUT = 0.15
GROUND_LAG = 0.13       # the ground probe still touches for about 8 frames after take-off
JUMP_FACTOR = 3.0       # first jump speed = sqrt(height * factor * -gravity)
DOUBLE_FACTOR = 2.5     # second jump
SMALL, BIG = 2.0, 5.0   # the size slider's ends

# A newcomer jumps late, at the very edge: a gap meant to be jumped takes at most this share of the reach.
SAFE_SHARE = 0.7
# A gap meant to need the double jump is this much beyond the single jump's reach ...
NEED_SHARE = 1.1
# ... and takes at most this share of the double jump's.
DOUBLE_SHARE = 0.85
# A step meant for the big character: this much above the small one's best, at most this share of the big peak.
CLEARANCE = 0.6
BIG_SHARE = 0.85
STEP_OFFSET = 0.3       # the CharacterController's at size 1

DT = 1.0 / 60.0


def speed(size):
    return TARGET_SPEED + size


def _jump_speed(size, factor):
    return math.sqrt(JUMP_HEIGHT * size * 0.5 * factor * -GRAVITY)


def _flight(size, double):
    """(time, height) samples of a jump from flat ground; the second jump at the first's top."""
    v = _jump_speed(size, JUMP_FACTOR)
    hold = FALL_TIMEOUT + GROUND_LAG
    t, y, samples, second = 0.0, 0.0, [], not double
    while t < 10:
        t += DT
        if t > hold:
            if not second and v <= 0:
                v, second = _jump_speed(size, DOUBLE_FACTOR), True
            v += GRAVITY * DT
        y += v * DT
        samples.append((t, y))
        if y < -30:
            break
    return samples


def peak(size, double=False):
    return max(y for _, y in _flight(size, double))


def airtime(size, dh=0.0, double=False):
    """Seconds until the falling character is back down at `dh` above its take-off (0 when it never gets there)."""
    samples = _flight(size, double)
    top = max(range(len(samples)), key=lambda i: samples[i][1])
    for t, y in samples[top:]:
        if y <= dh:
            return t
    return 0.0


def reach(size, dh=0.0, double=False):
    """How far a running jump carries, landing `dh` higher than it took off."""
    return speed(size) * airtime(size, dh, double)


def edge_gap(size, dh=0.0, share=SAFE_SHARE):
    """The widest gap a jump at the edge clears with room to spare."""
    return share * reach(size, dh)


def double_gap(dh=0.0):
    """A gap the small character clears only with the double jump: beyond its single jump even taken at the
    very edge, and well inside the double jump's reach (the second press comes at the top, as taught)."""
    low, high = NEED_SHARE * reach(SMALL, dh), DOUBLE_SHARE * reach(SMALL, dh, double=True)
    assert low < high, "no gap needs the double jump and still lands"
    return (low + high) / 2


def step_offset(size):
    """What the mover climbs without jumping: the controller's step offset grows with the character."""
    return STEP_OFFSET * size


def big_step_rise():
    """A step up that the big character jumps onto and the small one cannot reach, not even with the
    double jump and the mover's step-up at the top."""
    rise = peak(SMALL, double=True) + step_offset(SMALL) + CLEARANCE
    assert rise <= BIG_SHARE * peak(BIG), "no step needs the big size and still lands"
    return rise
