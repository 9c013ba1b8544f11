#!/usr/bin/env python3
"""Writes the excavator, truck, rig and level prefabs (assets/prefabs/*.json).

The levels are laid out by hand below; this script only spells them out as scene
data, so a layout change is one edit here and a re-run.
"""
import json
import math
import os

import sys

# The build runs this into its own folder (see CMakeLists.txt); nothing it writes is kept in git.
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "generated", "prefabs")

YELLOW = "#f2b705"
DARK = "#2b2b2b"
STEEL = "#6d7277"


def mesh(mesh_name, color, texture=None, tiling=None, shadows=True, enabled=None, emission=None):
    m = {"color": color}
    if emission:
        m["emission"] = emission
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = tiling
    c = {"type": "MeshRenderer", "mesh": mesh_name, "material": m}
    if not shadows:
        c["castShadows"] = False
    if enabled is not None:
        c["enabled"] = enabled
    return c


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(v, 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 4) for v in rot]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def box_collider(size, center=(0, 0, 0), layer="Default", trigger=False, mask=None, shape="Box"):
    c = {"type": "Collider", "shape": shape, "size": list(size), "center": list(center), "layer": layer}
    if trigger:
        c["isTrigger"] = True
    if mask:
        c["mask"] = mask
    return c


# ---- excavator ------------------------------------------------------------------------
# Arm chain. Each joint's local rotation is written every frame as
#   ToolBase (270, 0, C), toolMiddle (270, 180, B), tooltop (0, 0, A);
# the fixed mounts and frames around them turn those into a swing about the
# body's up axis (C, positive to the right), a boom pitch (B, positive raises)
# and a bucket pitch (A, positive tips forward). At B = 0 the boom stands 18
# degrees up; the stick is fixed 115 degrees below the boom.
#
# Everything above the tracks hangs under the swing (ToolBase/BaseFrame): the house,
# the cab, the counterweight and the boom turn together on the undercarriage, as on a
# real machine. At C = 0 BaseFrame's axes are the body's, so parts are placed in body
# coordinates less the swing centre.
BOOM_LEN, BOOM_ELEV = 4.8, 18.0
STICK_LEN, STICK_BEND = 2.6, 115.0
SWING_CENTRE = (0, 0.95, 0)
BOOM_FOOT = (0.55, 0.95, 1.2)  # from the swing centre: the boom rides right of the cab
GLASS = "#8ec5e8"
CAB_FRAME = "#3b3f43"

# Liveries the carousel offers; the gameplay excavator wears the chosen one. Each is
# (name, paint, trim): paint replaces YELLOW, trim replaces the counterweight's colour.
TRIM = "#d19c04"
LIVERIES = [("CLASSIC", YELLOW, TRIM), ("HIGHWAY ORANGE", "#e8671c", "#3a3a3a"),
            ("FOREST GREEN", "#3f8a3c", "#d9d9d9"), ("CITY BLUE", "#2f6db5", "#f2f2f2")]


def cyl_x(name, pos, diameter, width, color, texture=None, tiling=None, comps=None, shadows=True):
    """A cylinder lying across the machine (its axis along X): wheels, rollers, drums."""
    return obj(name, pos=pos, rot=(0, 0, 90), scale=(diameter, width, diameter),
               comps=[mesh("cylinder", color, texture, tiling, shadows=shadows)] + (comps or []))


def beam(name, a, b, width, height, color, mesh_name="taper", extra=0.0):
    """A beam from point a to point b in the y-z plane of its parent (booms, sticks)."""
    dy, dz = b[1] - a[1], b[2] - a[2]
    length = math.hypot(dy, dz) + extra
    pitch = -math.degrees(math.atan2(dy, dz))
    mid = tuple((u + v) / 2 for u, v in zip(a, b))
    return obj(name, pos=mid, rot=(pitch, 0, 0), scale=(width, height, length), comps=[mesh(mesh_name, color)])


def ram(name, frm, to, bore, barrel):
    """A hydraulic cylinder that HydraulicRam keeps between two anchors: the barrel is
    fixed to `frm`, the rod reaches `to`, so it stretches and shortens with the joint."""
    return obj(name, comps=[{"type": "HydraulicRam", "from": frm, "to": to, "barrelLength": barrel}], children=[
        obj("Barrel", rot=(90, 0, 0), scale=(bore, barrel, bore), comps=[mesh("cylinder", "#4a4f54")]),
        obj("Rod", rot=(90, 0, 0), scale=(bore * 0.55, 1, bore * 0.55), comps=[mesh("cylinder", "#d0d3d4")]),
    ])


def add(a, b):
    return tuple(u + v for u, v in zip(a, b))


# The pours and the delivery star run on real time (ParticleSystem.unscaledTime): a win's load
# still falls and lands under the result window, which stops game time.


def arm():
    e = math.radians(BOOM_ELEV)
    boom_tip = (0, BOOM_LEN * math.sin(e), BOOM_LEN * math.cos(e))
    s = math.radians(BOOM_ELEV - STICK_BEND)
    stick_vec = (0, STICK_LEN * math.sin(s), STICK_LEN * math.cos(s))
    stick_tip = tuple(b + v for b, v in zip(boom_tip, stick_vec))
    # The boom bends like a banana: a knee above the straight line foot-to-tip.
    up = (0, math.cos(e), -math.sin(e))
    knee = tuple(0.55 * t + 0.6 * u for t, u in zip(boom_tip, up))
    # The stick reaches a little past the boom tip behind it, where its ram pulls.
    stick_back = tuple(b - 0.2 * v for b, v in zip(boom_tip, stick_vec))

    prefix = "~/Chassis/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/"
    bricks_load = obj("BricksLoad", pos=(0, 0.05, 0), active=False, children=[
        obj("Brick%d" % i, pos=(-0.3 + 0.3 * (i % 3), 0.14 * (i // 3), 0.15 * (i % 2) - 0.05),
            scale=(0.28, 0.14, 0.5), comps=[mesh("box", "#b5462f", "brick")]) for i in range(6)])
    teeth = [obj("Tooth%d" % i, pos=(-0.48 + 0.24 * i, -0.36, 0.62), rot=(90, 0, 0), scale=(0.12, 0.26, 0.1),
                 comps=[mesh("cone", STEEL)]) for i in range(5)]
    shell_path = prefix + "TopMount/tooltop/BucketFrame/Bucket/Shell"
    bucket = obj("Bucket", pos=(0, -0.55, 0.25), comps=[
        # The bucket sees what it works on and the ground (a load tipped onto the
        # ground is a wrong tip), never the dig zones or the vehicles. The trigger is a
        # little larger than the shell, so a pile is met at its surface, not inside it.
        box_collider((1.4, 1.1, 1.3), layer="Bucket", trigger=True, mask=["Pile", "DropArea", "TruckBed", "Ground"]),
        {"type": "hookController"},
        {"type": "bricksController", "bricks": shell_path + "/ShellParts/BricksLoad"},
        {"type": "BucketMotion", "shell": shell_path, "sand": shell_path + "/ShellParts/level1Mat",
         "bricks": shell_path + "/ShellParts/BricksLoad", "pour": prefix + "TopMount/tooltop/BucketFrame/Bucket/Pour"},
    ], children=[
        # An open scoop (floor, back and cheeks) so its pitch reads: the mouth faces up while
        # carrying and turns forward as the bucket tips. It curls in on its pin once loaded.
        obj("Shell", pos=(0, 0.3, -0.3), children=[obj("ShellParts", pos=(0, -0.3, 0.3), children=[
            obj("BucketShell", pos=(0, -0.3, 0.05), scale=(1.2, 0.12, 1.0), comps=[mesh("box", "#c99a06")]),
            obj("BucketBack", pos=(0, 0.02, -0.42), rot=(-12, 0, 0), scale=(1.2, 0.75, 0.12), comps=[mesh("box", "#c99a06")]),
            obj("BucketSideL", pos=(-0.57, -0.05, 0), scale=(0.08, 0.6, 0.95), comps=[mesh("wedge", "#b38905")]),
            obj("BucketSideR", pos=(0.57, -0.05, 0), scale=(0.08, 0.6, 0.95), comps=[mesh("wedge", "#b38905")]),
            obj("BucketLip", pos=(0, -0.34, 0.55), scale=(1.22, 0.08, 0.14), comps=[mesh("box", STEEL)]),
            obj("BucketLink", pos=(0, 0.45, -0.35), scale=(0.3, 0.3, 0.3), comps=[mesh("box", "#4a4f54")]),
            obj("level1Mat", pos=(0, 0.0, 0.02), scale=(1.05, 0.55, 0.85),
                comps=[mesh("mound", "#d9b26a", "sand", enabled=False)]),
            bricks_load,
        ] + teeth)]),
        obj("Pour", pos=(0, -0.2, 0.7), comps=[
            {"type": "ParticleSystem", "unscaledTime": True, "burst": 20, "rate": 120, "duration": 1.1, "lifetime": 0.9, "speed": 1.2, "size": 0.36,
             "gravity": 9, "color": "#d9b26a", "endColor": "#c9a25a00"}]),
    ])
    top = obj("TopMount", pos=stick_tip, rot=(0, 90, 0), children=[
        obj("tooltop", children=[obj("BucketFrame", rot=(0, 270, 0), children=[bucket])])])
    boom_frame = obj("BoomFrame", rot=(270, 0, 90), children=[
        beam("Boom", (0, 0, 0), knee, 0.5, 0.62, YELLOW, extra=0.35),
        beam("BoomUpper", knee, boom_tip, 0.45, 0.5, YELLOW, extra=0.3),
        beam("Stick", stick_back, stick_tip, 0.38, 0.46, YELLOW, extra=0.15),
        obj("BoomPin", pos=(0, 0, 0), rot=(0, 0, 90), scale=(0.5, 0.7, 0.5), comps=[mesh("cylinder", "#4a4f54")]),
        obj("KneePin", pos=knee, rot=(0, 0, 90), scale=(0.3, 0.62, 0.3), comps=[mesh("cylinder", "#4a4f54")]),
        # Anchors the rams reach for.
        obj("BoomRamEnd", pos=add(tuple(0.38 * t for t in boom_tip), tuple(-0.3 * u for u in up))),
        obj("StickRamBase", pos=add(knee, tuple(0.35 * u for u in up))),
        obj("StickRamEnd", pos=add(stick_back, tuple(0.1 * u for u in up))),
        obj("BucketRamBase", pos=add(tuple(b + 0.15 * v for b, v in zip(boom_tip, stick_vec)), (0, 0.0, 0.3))),
        ram("StickRam", "~/Chassis/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/StickRamBase",
            "~/Chassis/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/StickRamEnd", 0.2, 1.2),
        ram("BucketRam", "~/Chassis/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/BucketRamBase",
            shell_path + "/ShellParts/BucketLink", 0.17, 0.9),
        top,
    ])
    middle = obj("MiddleMount", pos=BOOM_FOOT, rot=(0, 0, 90), children=[obj("toolMiddle", children=[boom_frame])])
    return middle, stick_tip


def house():
    """The upper structure, in swing-frame coordinates (body coordinates less the swing centre)."""
    glass = dict(emission=0.15)
    return [
        obj("SwingRing", pos=(0, 0.03, 0), scale=(1.7, 0.12, 1.7), comps=[mesh("cylinder", DARK)]),
        obj("Deck", pos=(0, 0.22, -0.25), scale=(2.6, 0.3, 3.5), comps=[mesh("box", YELLOW)]),
        obj("EngineHood", pos=(0.5, 0.66, -0.95), scale=(1.55, 0.6, 1.9), comps=[mesh("box", YELLOW)]),
        obj("HoodVent", pos=(1.28, 0.66, -0.95), scale=(0.03, 0.36, 1.2), comps=[mesh("box", DARK, "metal", tiling=[1, 4])]),
        obj("Counterweight", pos=(0, 0.62, -1.8), scale=(2.6, 0.86, 0.6), comps=[mesh("box", TRIM)]),
        cyl_x("CounterweightBack", (0, 0.62, -2.05), 0.86, 2.6, TRIM),
        obj("Cab", pos=(-0.65, 1.06, 0.5), scale=(1.0, 1.42, 1.3), comps=[mesh("box", CAB_FRAME)]),
        obj("CabRoof", pos=(-0.65, 1.8, 0.48), scale=(1.08, 0.08, 1.4), comps=[mesh("box", YELLOW)]),
        obj("CabGlassFront", pos=(-0.65, 1.14, 1.16), rot=(-8, 0, 0), scale=(0.86, 1.06, 0.03), comps=[mesh("box", GLASS, **glass)]),
        obj("CabGlassLeft", pos=(-1.16, 1.14, 0.5), scale=(0.03, 0.9, 1.1), comps=[mesh("box", GLASS, **glass)]),
        obj("CabGlassRight", pos=(-0.14, 1.14, 0.58), scale=(0.03, 0.9, 0.9), comps=[mesh("box", GLASS, **glass)]),
        obj("Exhaust", pos=(0.9, 1.2, -1.3), scale=(0.12, 0.8, 0.12), comps=[mesh("cylinder", DARK)]),
        obj("Beacon", pos=(-0.35, 1.9, 0.1), scale=(0.16, 0.14, 0.16), comps=[mesh("cylinder", "#ff8a1f", emission=0.8)]),
        obj("BoomFoot", pos=(0.55, 0.62, 1.05), scale=(0.66, 0.55, 0.7), comps=[mesh("box", YELLOW)]),
        obj("BoomRamBase", pos=(0.55, 0.35, 1.55)),
        ram("BoomRam", "~/Chassis/ArmMount/ToolBase/BaseFrame/BoomRamBase",
            "~/Chassis/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/BoomRamEnd", 0.24, 1.3),
    ]


def undercarriage():
    """Two track frames on a car body: each track a loop of shoes (top and bottom runs and
    the drums at the ends scroll their texture) round an idler at the front, a sprocket at
    the back and rollers under the frame, open at the sides so those show."""
    parts = [obj("CarBody", pos=(0, 0.62, 0), scale=(1.7, 0.42, 2.4), comps=[mesh("box", "#3a3d40")])]
    shoes = lambda n: [{"type": "spining", "scrollSpeed": 0.3}]
    for side, x in (("Left", -1.15), ("Right", 1.15)):
        parts += [
            obj("Track" + side, pos=(x, 0.84, 0), scale=(0.6, 0.12, 3.5),
                comps=[mesh("box", DARK, "tracks", tiling=[1, 6])] + shoes(0)),
            obj("TrackBottom" + side, pos=(x, 0.06, 0), scale=(0.6, 0.12, 3.5),
                comps=[mesh("box", DARK, "tracks", tiling=[1, 6]), {"type": "spining", "scrollSpeed": 0.3}]),
            cyl_x("TrackFront" + side, (x, 0.45, 1.75), 0.9, 0.6, DARK, "tracks", [1, 3], [{"type": "spining", "scrollSpeed": 0.3}]),
            cyl_x("TrackBack" + side, (x, 0.45, -1.75), 0.9, 0.6, DARK, "tracks", [1, 3], [{"type": "spining", "scrollSpeed": 0.3}]),
            obj("TrackFrame" + side, pos=(x, 0.47, 0), scale=(0.36, 0.42, 3.3), comps=[mesh("box", "#3a3d40")]),
            cyl_x("Idler" + side, (x, 0.45, 1.75), 0.6, 0.64, STEEL),
            cyl_x("Sprocket" + side, (x, 0.45, -1.75), 0.7, 0.64, "#4a4f54"),
        ] + [cyl_x("Roller%s%d" % (side, i), (x, 0.22, z), 0.26, 0.5, STEEL, shadows=False) for i, z in enumerate((-0.9, 0.0, 0.9))]
    return parts


# Tuning, with the reason for each number.
EXCAVATOR_DRIVE = {
    "kind": "Tracked",
    "topSpeed": 3,            # a 20 t tracked excavator travels at 3 to 5 km/h in high range: about 1 m/s real, 3 m/s for play
    "reverseSpeed": 2,        # backing up is slower, as on the real machine
    "acceleration": 2,        # 1.5 s to full speed: the hydrostatic drive winds up, it never jumps
    "brakeDeceleration": 4,   # the travel motors hold it: about a metre from full speed
    "coastDeceleration": 2.5, # off the pedals the tracks drag it to a stop within 2 m
    "turnRate": 28,           # skid steer at full lock: a little over 12 s for a full circle
    "turnAcceleration": 45,   # 0.6 s to wind up a turn and as long to stop one: no instant pivots
    "grip": 14,               # tracks barely slide sideways
    "pitchPerAcceleration": 0.15, # the house nods as it starts and stops; more dips the carried bucket into the pile
    "tiltProbe": [1.15, 1.9], # the track centres and the ends of their ground contact
    "tiltNode": "~/Chassis",
}
TRUCK_DRIVE = {
    "kind": "Wheeled",
    "topSpeed": 10,           # 36 km/h: brisk across a site, slow enough to keep a load on
    "reverseSpeed": 4,        # a laden tipper backs up at walking pace and a bit
    "acceleration": 2.5,      # a 25 t laden truck: 4 s to top speed
    "brakeDeceleration": 6,   # firm air brakes without locking the wheels
    "coastDeceleration": 1.2, # rolls on a long way off the throttle
    "turnRate": 38,           # at speed; wheels steer, so it needs to roll to turn
    "turnFullSpeed": 4,       # below walking-plus speed it turns proportionally less
    "turnAcceleration": 90,   # the steering wheel takes a moment to wind on
    "grip": 10,               # tyres slip a little more than tracks
    "pitchPerAcceleration": 0.7,  # the cab dips when braking, squats when pulling away
    "tiltProbe": [1.25, 2.3], # wheel track and the first to last axle
    "tiltNode": "~/Chassis",
}


# Small parts whose shadow nobody would miss: the shadow map skips them (software rendering).
NO_SHADOW = ("Tooth", "Idler", "Sprocket", "Hub", "Pin", "Glass", "Window", "Windscreen", "Lamp", "Beacon",
             "Exhaust", "Vent", "Lip", "Link", "Rod", "Grille", "Guard", "TrackFront", "TrackBack", "FuelTank")


def few_shadows(o):
    if any(k in o.get("name", "") for k in NO_SHADOW):
        for c in o.get("components", []):
            if c.get("type") == "MeshRenderer":
                c["castShadows"] = False
    for c in o.get("children", []):
        few_shadows(c)
    return o


# The space the boom and stick sweep ahead of the house, turning with the swing: no camera
# comes into it (a raised boom is as solid as the cab).
ARM_KEEP_OUT = obj("ArmSpace", comps=[{"type": "CameraKeepOut", "size": [2.0, 6.5, 7.0], "center": [0.55, 3.0, 4.5]}])


# What the side view follows: behind and to the right of the boom, so the bucket, the stick
# and whatever lies ahead read side by side instead of stacked. It hangs under the swing, so
# the view turns as the arm swings.
ARM_VIEW = obj("ArmView", pos=(0, -SWING_CENTRE[1], 3.5), rot=(0, -50, 0))


def excavator(livery=LIVERIES[0]):
    middle, _ = arm()
    swing = obj("ArmMount", pos=SWING_CENTRE, children=[
        obj("ToolBase", children=[obj("BaseFrame", rot=(90, 0, 0), children=house() + [middle, ARM_KEEP_OUT, ARM_VIEW])])])
    return few_shadows(obj("Crane", tag="Player", comps=[
        dict(type="VehicleController", **EXCAVATOR_DRIVE),
        {"type": "Rigidbody", "mass": 20000, "freezeRotationXZ": True, "centerOfMass": [0, 0.6, 0]},
        box_collider((2.8, 1.5, 4.2), center=(0, 0.75, 0), layer="Vehicle"),  # resting on its tracks
        # Cameras keep out of the tracks and the house.
        {"type": "CameraKeepOut", "size": [3.0, 3.0, 5.4], "center": [0, 1.45, -0.1]},
        {"type": "ExcavatorLivery", "base": [YELLOW, TRIM],
         "paints": [c for _, paint, trim in LIVERIES for c in (paint, trim)]},
        {"type": "playerCOl"},
        {"type": "dropPlayer"},
    ], children=[
        obj("Chassis", children=undercarriage() + [swing]),
        # What the dig zones meet: the swing centre, from which the arm's reach is measured.
        obj("ReachProbe", pos=SWING_CENTRE,
            comps=[box_collider((PROBE_SIZE, PROBE_SIZE, PROBE_SIZE), layer="Reach", trigger=True, mask=["Zone"], shape="Sphere")]),
        # The driving camera looks on from a little to the right so the boom reads as a
        # diagonal past the cab rather than a post standing up from it.
        obj("DriveView", pos=(0, 0, 2.0), rot=(0, -18, 0)),
    ]))


def strip(o, prefix, keep=("MeshRenderer",)):
    """A still copy: the same objects with only their look (and the `keep` components),
    for stand-ins and showrooms. The hierarchy stays the same so a pose can be copied
    part by part."""
    out = dict(o)
    out["name"] = prefix + o["name"]
    out.pop("tag", None)
    out["components"] = [c for c in o.get("components", []) if c.get("type") in keep]
    if not out["components"]:
        out.pop("components")
    if "children" in o:
        out["children"] = [strip(c, prefix, keep) for c in o["children"]]
    return out


def recolour(o, table):
    for c in o.get("components", []):
        m = c.get("material")
        if m and m.get("color") in table:
            m["color"] = table[m["color"]]
    for c in o.get("children", []):
        recolour(c, table)


def parked_excavator():
    """Stands where the excavator was while the truck drives: same parts, no behaviour.
    Every name differs from the excavator's, so no lookup by name ever finds it instead."""
    o = strip(excavator(), "Parked", keep=("MeshRenderer", "CameraKeepOut"))
    o["name"] = "ParkedCrane"
    o["active"] = False
    o["components"] = [box_collider((2.8, 1.5, 4.2), center=(0, 0.75, 0), layer="Scenery"),
                       {"type": "CameraKeepOut", "size": [3.0, 3.0, 5.4], "center": [0, 1.45, -0.1]}]
    return o


def showroom_excavator(k):
    """A carousel model: the excavator in livery k, arm folded as it carries a load."""
    o = strip(excavator(), "", keep=("MeshRenderer", "HydraulicRam"))
    _, paint, trim = LIVERIES[k]
    recolour(o, {YELLOW: paint, TRIM: trim})
    poses = {"ToolBase": [270, 0, 0], "toolMiddle": [270, 180, 30], "tooltop": [0, 0, -4]}

    def pose(node):
        if node["name"] in poses:
            node["rotation"] = poses[node["name"]]
        for c in node.get("children", []):
            pose(c)
    pose(o)
    o["name"] = "Model"
    o["scale"] = [0.62, 0.62, 0.62]
    o["position"] = [0, 0, -0.9]
    return o


# ---- truck ---------------------------------------------------------------------------
RED = "#d8342c"


def truck():
    wheels = []
    for i, z in enumerate((2.0, -0.9, -2.2)):
        for side, x in (("L", -1.25), ("R", 1.25)):
            wheels.append(obj("WheelPivot%s%d" % (side, i), pos=(x, 0.55, z), children=[
                obj("Wheel%s%d" % (side, i), comps=[{"type": "WheelSpin", "radius": 0.55, "steers": i == 0, "maxSteer": 28}], children=[
                    cyl_x("Tyre", (0, 0, 0), 1.1, 0.45, DARK, "tracks", comps=[{"type": "spining", "scrollSpeed": 0.6}]),
                    cyl_x("Hub", (0.03 if x > 0 else -0.03, 0, 0), 0.55, 0.46, "#c9cdd1"),
                ])]))
    glass = dict(emission=0.15)
    bed = obj("BedPivot", pos=(0, 1.28, -3.05), children=[
        obj("BedFloor", pos=(0, 0, 2.0), scale=(2.5, 0.15, 4.1), comps=[mesh("box", STEEL)]),
        obj("BedWallL", pos=(-1.2, 0.5, 2.0), scale=(0.1, 0.9, 4.1), comps=[mesh("box", "#9a9fa4")]),
        obj("BedWallR", pos=(1.2, 0.5, 2.0), scale=(0.1, 0.9, 4.1), comps=[mesh("box", "#9a9fa4")]),
        obj("BedTail", pos=(0, 0.45, 0.0), scale=(2.5, 0.8, 0.1), comps=[mesh("box", "#9a9fa4")]),
        obj("BedFront", pos=(0, 0.62, 4.02), scale=(2.5, 1.15, 0.12), comps=[mesh("box", "#9a9fa4")]),
        obj("Canopy", pos=(0, 1.17, 4.35), scale=(2.5, 0.08, 0.7), comps=[mesh("box", "#9a9fa4")]),
        obj("BedRamEnd", pos=(0, -0.1, 3.0)),
        obj("LoadSand", pos=(0, 0.42, 2.0), scale=(2.2, 0.75, 3.6), active=False,
            comps=[mesh("mound", "#d9b26a", "sand")]),
        obj("LoadBricks", pos=(0, 0.2, 2.0), active=False, children=[
            obj("Stack%d" % i, pos=(-0.55 + 1.1 * (i % 2), 0.25 + 0.0 * (i // 2), -1.2 + 1.2 * (i // 2)), scale=(1.0, 0.5, 1.0),
                comps=[mesh("box", "#b5462f", "brick")]) for i in range(6)]),
        obj("TailPour", pos=(0, 0.2, -0.3), comps=[
            {"type": "ParticleSystem", "unscaledTime": True, "rate": 60, "duration": 1.5, "lifetime": 1.0, "speed": 1.5, "size": 0.3,
             "gravity": 9, "color": "#d9b26a", "endColor": "#c9a25a00"}]),
    ])
    return few_shadows(obj("Truck", tag="Player", comps=[
        dict(type="VehicleController", **TRUCK_DRIVE),
        {"type": "Rigidbody", "mass": 25000, "freezeRotationXZ": True, "centerOfMass": [0, 0.7, 0]},
        box_collider((2.6, 1.8, 6.4), center=(0, 0.9, 0), layer="Vehicle"),  # resting on its wheels
        {"type": "CameraKeepOut", "size": [2.8, 3.0, 6.6], "center": [0, 1.45, 0]},
        {"type": "truckController"},
        {"type": "dropPlayer"},  # driven, it is the player's vehicle: a pit ends the level for it too
        {"type": "TruckLoad", "sand": "~/Chassis/BedPivot/LoadSand", "bricks": "~/Chassis/BedPivot/LoadBricks",
         "bed": "~/Chassis/BedPivot", "pour": "~/Chassis/FillPour", "tailPour": "~/Chassis/BedPivot/TailPour"},
    ], children=[
        obj("Chassis", children=wheels + [
            obj("RailL", pos=(-0.55, 0.78, -0.2), scale=(0.22, 0.3, 6.0), comps=[mesh("box", DARK)]),
            obj("RailR", pos=(0.55, 0.78, -0.2), scale=(0.22, 0.3, 6.0), comps=[mesh("box", DARK)]),
            obj("Bumper", pos=(0, 0.72, 3.15), scale=(2.45, 0.32, 0.16), comps=[mesh("box", DARK)]),
            obj("Cab", pos=(0, 1.85, 2.38), scale=(2.4, 1.55, 1.5), comps=[mesh("box", RED)]),
            obj("CabRoof", pos=(0, 2.66, 2.32), scale=(2.3, 0.1, 1.4), comps=[mesh("box", "#a82822")]),
            obj("Windscreen", pos=(0, 2.2, 3.14), scale=(2.1, 0.72, 0.03), comps=[mesh("box", GLASS, **glass)]),
            obj("SideWindowL", pos=(-1.21, 2.2, 2.6), scale=(0.03, 0.6, 0.85), comps=[mesh("box", GLASS, **glass)]),
            obj("SideWindowR", pos=(1.21, 2.2, 2.6), scale=(0.03, 0.6, 0.85), comps=[mesh("box", GLASS, **glass)]),
            obj("Grille", pos=(0, 1.42, 3.14), scale=(1.5, 0.55, 0.03), comps=[mesh("box", DARK, "metal", tiling=[1, 3])]),
            obj("LampL", pos=(-0.88, 1.3, 3.15), scale=(0.36, 0.18, 0.03), comps=[mesh("box", "#fff4c2", emission=0.9)]),
            obj("LampR", pos=(0.88, 1.3, 3.15), scale=(0.36, 0.18, 0.03), comps=[mesh("box", "#fff4c2", emission=0.9)]),
            obj("GuardL", pos=(-1.25, 1.18, 2.0), scale=(0.5, 0.08, 1.3), comps=[mesh("box", DARK)]),
            obj("GuardR", pos=(1.25, 1.18, 2.0), scale=(0.5, 0.08, 1.3), comps=[mesh("box", DARK)]),
            obj("FuelTank", pos=(-0.95, 0.85, 0.9), rot=(90, 0, 0), scale=(0.5, 0.9, 0.5), comps=[mesh("cylinder", "#9a9fa4")]),
            obj("BedRamBase", pos=(0, 0.95, 0.3)),
            ram("BedRam", "~/Chassis/BedRamBase", "~/Chassis/BedPivot/BedRamEnd", 0.22, 0.7),
            bed,
            obj("FillPour", pos=(0, 3.4, -0.6), comps=[
                {"type": "ParticleSystem", "unscaledTime": True, "burst": 25, "rate": 130, "duration": 1.2, "lifetime": 0.8, "speed": 1.0, "size": 0.42,
                 "gravity": 9, "color": "#d9b26a", "endColor": "#c9a25a00"}]),
        ]),
        obj("LoadingArea", tag="TruckLoadingArea", pos=(0, 2.1, -1.1), comps=[
                box_collider((2.6, 1.8, 4.2), layer="TruckBed", trigger=True, mask=["Bucket"]),
        ]),
        # Rides on the truck, so it needs no follow logic; the level's own cameras
        # (higher depth) win while they are active.
        obj("TruckCamera", pos=(0, 6.5, -12), rot=(18, 0, 0), comps=[
            {"type": "Camera", "depth": -5, "fieldOfView": 60, "farClip": 600},
        ]),
    ]))


def still_truck():
    """The truck as backdrop: its look and rams only, bed loaded, nothing that drives."""
    o = strip(truck(), "", keep=("MeshRenderer", "HydraulicRam"))
    o["name"] = "StillTruck"
    o["children"] = [c for c in o["children"] if c["name"] == "Chassis"]

    def load(node):
        if node["name"] == "LoadSand":
            node.pop("active", None)
        for c in node.get("children", []):
            load(c)
    load(o)
    return o


# ---- levels --------------------------------------------------------------------------
# Reach of the arm from the excavator's centre when the bucket works at ground
# height straight ahead; the autoplay tests check it against the real arm.
REACH = 5.8


def ground(theme):
    """The collider is one slab; what shows is the worked yard inside the fence and the land
    round it in four strips, each in its theme's material. Nothing overlaps, so software
    rendering fills every ground pixel once. Past the fence (closed all round, so no vehicle
    gets there) the land rises gently in low hills; its border lies flat where it meets the
    yard and where the trees stand."""
    x0, x1, z0, z1 = YARD
    far = 240.0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    strips = [("North", (cx, z1 + (far - z1) / 2), (2 * far, far - z1)), ("South", (cx, (z0 - far) / 2), (2 * far, far + z0)),
              ("East", ((x1 + far) / 2, cz), (far - x1, z1 - z0)), ("West", ((x0 - far) / 2, cz), (far + x0, z1 - z0))]
    kids = [obj("GroundMesh", pos=(cx, 0.5, cz), scale=(x1 - x0, 1, z1 - z0),
                comps=[mesh("plane", theme["yard"][1], theme["yard"][0], tiling=[22, 18], shadows=False)])]
    relief = theme.get("relief", 0)
    for name, (px, pz), (sx, sz) in strips:
        # Water lies on the northern land of some sites: that strip stays flat.
        rises = relief > 0 and not (name == "North" and theme["backdrop"] in ("river", "port"))
        kids.append(obj("Land" + name, pos=(px, 0.5, pz), scale=(sx, 2 * relief if rises else 1, sz),
                        comps=[mesh("terrain" if rises else "plane", theme["outer"][1], theme["outer"][0],
                                    tiling=[max(1, round(sx / 8)), max(1, round(sz / 8))], shadows=False)]))
    return obj("Ground", pos=(0, -0.5, 0), comps=[box_collider((240, 1, 240), layer="Ground")], children=kids)


def kerb():
    """A low concrete ring round a heap: the tracks stop against it where the bucket still
    reaches into the heap. The bucket never sees it."""
    return obj("Kerb", comps=[box_collider((2 * PILE_KERB, 0.5, 2 * PILE_KERB), center=(0, 0.25, 0), layer="Scenery", shape="Cylinder")],
               children=[obj("KerbRing", pos=(0, 0.12, 0), scale=(2 * PILE_KERB, 0.24, 2 * PILE_KERB),
                             comps=[mesh("ring", "#b9b4a8", "concrete", shadows=False)])])


def pile(kind, pos, name=None):
    """A heap the bucket meets at its surface: the collider stops a little below the heap's
    top, by what the bucket's trigger reaches below its shell, so the pick comes as the shell
    touches the sand. Every scoop takes a step off it (PileHeap)."""
    # Paths from the level's root, which is the prefab the pile is part of.
    name = name or ("SandPile" if kind == "sand" else "BrickPile")
    if kind == "sand":
        return obj(name, tag="sand", pos=pos, comps=[
            # Low enough that the bucket carried at the travel pose clears it.
            box_collider((2.4, 1.2, 2.4), center=(0, 0.6, 0), layer="Pile", shape="Cylinder"),
            {"type": "PileHeap", "heap": "~/%s/SandMound" % name, "dust": "~/%s/Dust" % name},
        ], children=[kerb(), obj("SandMound", pos=(0, 0.75, 0), scale=(3.8, 1.5, 3.8), comps=[mesh("mound", "#d9b26a", "sand")]),
                     obj("SandSpill", pos=(1.6, 0.12, -1.1), scale=(1.4, 0.3, 1.1), comps=[mesh("mound", "#cfa862", "sand", shadows=False)]),
                     obj("Dust", pos=(0, 1.3, 0), comps=[{"type": "ParticleSystem", "burst": 24, "duration": 0.3, "lifetime": 0.9,
                                                         "speed": 1.8, "size": 0.35, "gravity": 2, "color": "#e0c48acc", "endColor": "#e0c48a00"}])])
    return obj(name, tag="bricks", pos=pos, comps=[
        box_collider((3.0, 1.2, 2.2), center=(0, 0.6, 0), layer="Pile"),
        {"type": "PileHeap", "heap": "~/%s/Stack" % name, "dust": "~/%s/Dust" % name, "centred": False},
    ], children=[kerb(), obj("Pallet", pos=(0, 0.1, 0), scale=(3.0, 0.2, 2.2), comps=[mesh("box", "#8a6238")]),
                 obj("Stack", pos=(0, 0.2, 0), children=[
                     obj("Layer%d" % i, pos=(0.08 * (i % 2), 0.2 + 0.4 * i, 0.05 * (i % 3)), scale=(2.6 - 0.25 * i, 0.4, 1.8 - 0.15 * i),
                         comps=[mesh("box", "#b5462f", "brick", tiling=[2, 1])]) for i in range(3)]),
                 obj("Dust", pos=(0, 1.3, 0), comps=[{"type": "ParticleSystem", "burst": 16, "duration": 0.3, "lifetime": 0.8,
                                                     "speed": 1.6, "size": 0.3, "gravity": 3, "color": "#b5462fcc", "endColor": "#8a623800"}])])


def brick_bars(center, n=6):
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        p = (center[0] + 3.6 * math.cos(a), 0.4, center[2] + 3.6 * math.sin(a))
        out.append(obj("BrickBar%d" % i, tag="brickBar", pos=p, rot=(0, math.degrees(a), 0), scale=(0.5, 0.8, 1.2),
                       comps=[mesh("box", "#b5462f", "brick")]))
    return obj("BrickBars", children=out)


def beacon(color, size=6.0):
    """A marker that reads from across the site: a glowing ring, corner posts and a
    tall see-through beam."""
    h = size / 2
    posts = [obj("Post%d" % i, pos=(x * h, 0.7, z * h), scale=(0.22, 1.8, 0.22),
                 comps=[mesh("cylinder", color, shadows=False, emission=0.9)])
             for i, (x, z) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    return obj("Beacon", pos=(0, 0.2, 0), comps=[
        {"type": "ParticleSystem", "playOnAwake": True, "loop": True, "rate": 18, "lifetime": 1.4, "speed": 2.5,
         "size": 0.3, "color": color, "endColor": "#ffffff00"},
    ], children=[obj("Ring", scale=(size, 0.05, size), comps=[mesh("ring", color, shadows=False, emission=1.0)]),
                 obj("Beam", pos=(0, 9, 0), scale=(0.7, 18, 0.7), comps=[mesh("cylinder", color + "60", shadows=False, emission=0.7)]),
                 ] + posts)


# The dig zone takes the machine wherever its arm can do the work: a ring round the target
# holding every stop of the swing centre from which some pose of the boom and bucket reaches
# it, with the swing turned to it. The bands are the arm's reach (src/game/excavator/ArmReach),
# distances from the swing centre to the target's centre with the bucket at least 0.35 m into
# it; LevelLayout.DigZonesHoldTheArmsReach holds these numbers to it and to the targets. A round target is its
# collider; a drop area or a truck bed is the circle inside its box.
REACH_TARGETS = {  # band; the target as round: radius, bottom, top; scooped or tipped into
    "sand": ((4.022, 7.556), 1.2, 0, 1.2, True), "bricks": ((4.122, 7.456), 1.1, 0, 1.2, True),
    "bed": ((3.353, 7.036), 1.3, 1.2, 3.0, False),
    "drop4.5": ((2.402, 7.986), 2.25, 0, 3, False), "drop3.4": ((2.952, 7.436), 1.7, 0, 3, False),
}
# Only a probe on the excavator's swing centre meets a zone (the truck, tagged "Player" too,
# never does). The ring is upright cylinders side by side, each touching the band's two edges,
# all on the zone's one object so the machine meets the zone once however many it touches.
# Between two of them the ring's edges dip in by under a tenth of a metre.
PROBE_SIZE, RING_DISCS = 0.2, 36
FOOTPRINT = (2.8, 4.2)  # the excavator's body collider
# Kerbs keep the tracks where the bucket still works the target: round a heap far enough out
# that a machine against it reaches in, even side-on; a drop area's striped edges are solid.
PILE_KERB = 2.9


def reach_ring(band):
    """Trigger discs round the local origin, inside the band less the probe's radius."""
    r = PROBE_SIZE / 2
    inner, outer = band[0] + r, band[1] - r
    mid, half = (inner + outer) / 2, (outer - inner) / 2
    return [box_collider((2 * half, 4, 2 * half), center=(mid * math.sin(t), 2, mid * math.cos(t)), layer="Zone", trigger=True,
                         mask=["Reach"], shape="Cylinder")
            for t in (2 * math.pi * k / RING_DISCS for k in range(RING_DISCS))]


def stop_mark(color):
    """Where to stop: the excavator's footprint painted on the work spot, a bar at its front."""
    w, l = FOOTPRINT
    c = 0
    edges = [("Front", (0, 0.07, c + l / 2), (w + 0.6, 0.03, 0.5)), ("Back", (0, 0.07, c - l / 2), (w, 0.03, 0.15)),
             ("Left", (-w / 2, 0.07, c), (0.15, 0.03, l)), ("Right", (w / 2, 0.07, c), (0.15, 0.03, l))]
    return obj("StopMark", children=[obj("Stop" + name, pos=p, scale=sc, comps=[mesh("box", color, shadows=False, emission=0.6)])
                                     for name, p, sc in edges])


def dig_destination(name, spot, target, band, what, color="#31c46c"):
    """A work spot: the painted mark where the arm reaches the target ahead of it, and the ring
    of stops from which it reaches the target at all. what: how the guidance names the target."""
    pos, yaw = spot
    a = math.radians(yaw)
    dx, dz = target[0] - pos[0], target[2] - pos[2]
    local = (dx * math.cos(a) - dz * math.sin(a), 0, dx * math.sin(a) + dz * math.cos(a))
    (nearest, farthest), radius, bottom, top, scoop = REACH_TARGETS[band]
    zone = obj("Zone", pos=local, comps=[
        {"type": "checkingStatus"},
        {"type": "ReachZone", "nearest": nearest, "farthest": farthest, "target": what, "radius": radius, "bottom": bottom,
         "top": top, "scoop": scoop},
    ] + reach_ring((nearest, farthest)))
    return obj(name, pos=pos, rot=(0, yaw, 0), active=False, comps=[{"type": "MinimapMarker", "color": color}], children=[
        beacon(color),
        stop_mark(color),
        zone,
    ])


def delivery_destination(name, spot, color="#2f8cff"):
    """Where the truck delivers; the trigger is the destination marker itself."""
    return obj(name, tag="destination", pos=spot, active=False, comps=[
        {"type": "MinimapMarker", "color": color},
        box_collider((8, 4, 8), center=(0, 2, 0), layer="Destination", trigger=True, mask=["Vehicle"]),
    ], children=[beacon(color)])


def drop_area(pos, size=4.5):
    h = size / 2
    return obj("DropArea", tag="bounds", pos=pos, comps=[
        box_collider((size, 3, size), center=(0, 1.5, 0), layer="DropArea", trigger=True, mask=["Bucket"]),
    ], children=[obj("Pad", pos=(0, 0.03, 0), scale=(size, 0.06, size), comps=[mesh("box", "#f2d43a", "concrete", shadows=False, emission=0.25)]),
                 obj("Cross", pos=(0, 0.065, 0), rot=(0, 45, 0), scale=(0.35, 0.02, size * 1.15), comps=[mesh("box", "#2b2b2b", shadows=False)]),
                 obj("Cross2", pos=(0, 0.065, 0), rot=(0, -45, 0), scale=(0.35, 0.02, size * 1.15), comps=[mesh("box", "#2b2b2b", shadows=False)])] +
                # The striped edges are kerbs: a machine driven onto the pad could not reach it.
                [obj("Edge%d" % i, pos=p, rot=(0, r, 0), scale=(size + 0.6, 0.35, 0.3), comps=[
                    mesh("box", "#ffffff", "stripes", tiling=[4, 1]), box_collider((1, 1, 1), layer="Scenery")])
                 for i, (p, r) in enumerate((((0, 0.17, h + 0.15), 0), ((0, 0.17, -h - 0.15), 0), ((h + 0.15, 0.17, 0), 90), ((-h - 0.15, 0.17, 0), 90)))])


def hazard(name, pos, size):
    """An open pit: a dark hole inside banks of dug-out earth, a barrier rail on posts round
    the edge and a warning sign. Everything stays inside the trigger's footprint, so what
    looks like the edge is where a vehicle falls in."""
    sx, sz = size[0], size[2]
    bank = min(0.9, sx / 4, sz / 4)
    hx, hz = sx - 2 * bank, sz - 2 * bank
    kids = [obj("Pit", pos=(0, 0.02, 0), scale=(hx, 0.04, hz), comps=[mesh("box", "#1c140e", "dirt", shadows=False)]),
            obj("PitDeep", pos=(0, 0.045, 0), scale=(hx * 0.6, 0.01, hz * 0.6), comps=[mesh("box", "#0b0806", shadows=False)])]
    # Banks: wedges, steep face to the hole, sloping down outwards.
    for tag, (px, pz), yaw, length in (("N", (0, hz / 2 + bank / 2), 0, sx), ("S", (0, -hz / 2 - bank / 2), 180, sx),
                                       ("E", (hx / 2 + bank / 2, 0), 90, hz), ("W", (-hx / 2 - bank / 2, 0), 270, hz)):
        kids.append(obj("Bank" + tag, pos=(px, 0.25, pz), rot=(0, yaw, 0), scale=(length, 0.5, bank),
                        comps=[mesh("wedge", "#7a5a3c", "dirt", shadows=False)]))
    # Barrier: four posts, a striped rail between each pair.
    cx, cz = sx / 2 - 0.1, sz / 2 - 0.1
    for i, (px, pz) in enumerate(((-cx, -cz), (cx, -cz), (cx, cz), (-cx, cz))):
        kids.append(part("Post%d" % i, "box", (px, 0.55, pz), (0.12, 1.1, 0.12), "#e8e8e8"))
    for tag, (px, pz), yaw, length in (("N", (0, cz), 90, sx), ("S", (0, -cz), 90, sx), ("E", (cx, 0), 0, sz), ("W", (-cx, 0), 0, sz)):
        kids.append(part("Rail" + tag, "box", (px, 0.95, pz), (0.08, 0.16, length - 0.1), "#ffffff", "stripes", [1, max(1, round(length))],
                         rot=(0, yaw, 0)))
    kids.append(part("Sign", "box", (0, 1.75, -cz), (1.0, 1.0, 0.05), "#ffffff", "warning", shadows=False))
    kids.append(part("SignPost", "cylinder", (0, 0.65, -cz - 0.04), (0.08, 1.3, 0.08), STEEL))
    return obj(name, tag="env", pos=pos, comps=[
        box_collider(size, center=(0, size[1] / 2, 0), layer="Hazard", trigger=True, mask=["Vehicle"]),
    ], children=kids)


def fence(name, a, b):
    ax, az = a
    bx, bz = b
    cx, cz = (ax + bx) / 2, (az + bz) / 2
    length = math.hypot(bx - ax, bz - az)
    yaw = math.degrees(math.atan2(bx - ax, bz - az))
    return obj(name, pos=(cx, 0, cz), rot=(0, yaw, 0), comps=[
        box_collider((0.2, 1.6, length), center=(0, 0.8, 0), layer="Scenery"),
    ], children=[obj("Panel", pos=(0, 0.8, 0), scale=(0.06, 1.6, length), comps=[mesh("box", "#b8bcc0", shadows=False)])])


def seg_dist(p, a, b):
    ax, az, bx, bz, px, pz = a[0], a[2], b[0], b[2], p[0], p[2]
    vx, vz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * vx + (pz - az) * vz) / (vx * vx + vz * vz)))
    return math.hypot(ax + t * vx - px, az + t * vz - pz)


def scenery(seed, avoid, routes):
    """Site huts, containers and stacks off the work area."""
    out = []
    kinds = [("Hut", (4, 3, 6), "#e8e4da"), ("Container", (2.5, 2.6, 6), "#2d6db5"),
             ("Container", (2.5, 2.6, 6), "#c2462d"), ("Tank", (3, 4, 3), "#9aa3a8"), ("Stack", (3, 1.2, 3), "#7b8a59")]
    x = seed * 7.3
    for i in range(7):
        x = (x * 37.1 + 13.7) % 97
        k = kinds[(seed + i) % len(kinds)]
        ang = (x / 97) * 2 * math.pi
        r = 48 + (x % 20)
        p = (r * math.cos(ang), 0, r * math.sin(ang))
        if any(math.hypot(p[0] - q[0], p[2] - q[2]) < 10 for q in avoid):
            continue
        if any(seg_dist(p, a, b) < 9 for a, b in routes):
            continue
        out.append(obj("%s%d" % (k[0], i), pos=p, rot=(0, (x * 11) % 180, 0), comps=[
            box_collider(k[1], center=(0, k[1][1] / 2, 0), layer="Scenery")],
            children=[obj("Mesh", pos=(0, k[1][1] / 2, 0), scale=k[1],
                          comps=[mesh("cylinder" if k[0] == "Tank" else "box", k[2])])]))
    return obj("Scenery", children=out)


# ---- site dressing -----------------------------------------------------------------------
# The fenced yard every level works in (x, z bounds); scenery outside it has no colliders.
YARD = (-70.0, 70.0, -30.0, 80.0)

THEMES = {
    # outer land, the yard's surface, backdrop, trees, props in the order they are placed
    "quarry": dict(relief=5, fence="#d9d4c7", name="Sand quarry", outer=("sand", "#dcc38e"), yard=("sand", "#c9a96f"), backdrop="dunes", trees="bush",
            props=["office", "pipes", "barriers", "container", "tank", "pipes", "lights"]),
    "park": dict(relief=6, fence="#2f6e46", name="Park works", outer=("grass", "#6f9a4a"), yard=("grass", "#86a860"), backdrop="hills", trees="oak",
            props=["office", "scaffold", "pipes", "barriers", "container", "lights"]),
    "city": dict(relief=0, fence="#3f5f8a", name="City block", outer=("concrete", "#8f9294"), yard=("concrete", "#b3b1aa"), backdrop="city", trees="planter",
            props=["scaffold", "office", "barriers", "scaffold", "container", "pipes", "lights"]),
    "pipeline": dict(relief=6, fence="#c8ccd0", name="Pipeline", outer=("grass", "#7c9a55"), yard=("ground", "#8e7352"), backdrop="forest", trees="pine",
            props=["pipes", "pipes", "office", "pipes", "barriers", "tank", "lights"]),
    "houses": dict(relief=5, fence="#2f6e46", name="New houses", outer=("grass", "#74a24f"), yard=("dirt", "#a0825e"), backdrop="hills", trees="oak",
            props=["scaffold", "scaffold", "office", "pipes", "barriers", "container", "lights"]),
    "desert": dict(relief=4, fence="#d9d4c7", name="Desert depot", outer=("sand", "#e0c080"), yard=("concrete", "#cdb894"), backdrop="dunes", trees="palm",
            props=["tank", "office", "tank", "container", "barriers", "pipes", "lights"]),
    "riverside": dict(relief=4, fence="#4a6a7a", name="Riverside", outer=("grass", "#5f9447"), yard=("dirt", "#75654f"), backdrop="river", trees="pine",
            props=["office", "scaffold", "pipes", "container", "barriers", "lights"]),
    "harbour": dict(relief=0, fence="#3f5f8a", name="Harbour", outer=("concrete", "#7d8084"), yard=("concrete", "#a3a29c"), backdrop="port", trees="planter",
            props=["container", "container", "tank", "office", "scaffold", "pipes", "barriers", "lights"]),
}


def solid(name, pos, yaw, size, children):
    """A prop that vehicles bump into: one box collider over its footprint."""
    return obj(name, pos=pos, rot=(0, yaw, 0), comps=[
        box_collider(size, center=(0, size[1] / 2, 0), layer="Scenery")], children=children)


def part(name, mesh_name, pos, scale, color, texture=None, tiling=None, rot=None, emission=None, shadows=True):
    return obj(name, pos=pos, rot=rot, scale=scale, comps=[mesh(mesh_name, color, texture, tiling, shadows=shadows, emission=emission)])


def site_office(name, pos, yaw):
    """Two portacabins, one on the other, with windows, a door and a stair."""
    kids = []
    for lvl, (col, dy) in enumerate((("#e9e4d6", 0.0), ("#d8e2ea", 2.7))):
        kids.append(part("Cabin%d" % lvl, "box", (0, 1.3 + dy, 0), (7, 2.6, 2.6), col, "metal", [3, 1]))
        kids.append(part("Windows%d" % lvl, "box", (0.8, 1.55 + dy, 1.31), (4.4, 0.9, 0.04), "#35556e", emission=0.15))
    kids.append(part("Door", "box", (-2.6, 1.05, 1.31), (0.9, 2.0, 0.04), "#5a6b78"))
    kids.append(part("Stair", "wedge", (-2.6, 1.35, 2.6), (1.0, 2.7, 2.2), "#6d7277", rot=(0, 180, 0)))
    kids.append(part("Sign", "box", (0, 5.7, 1.2), (3.4, 0.6, 0.08), "#f2b705", emission=0.2))
    return solid(name, pos, yaw, (7.2, 5.5, 5.0), kids)


def pipe_stack(name, pos, yaw, color="#9aa0a4"):
    kids = []
    k = 0
    for row, count in enumerate((3, 2, 1)):
        for i in range(count):
            x = (i - (count - 1) / 2) * 1.0
            kids.append(part("Pipe%d" % k, "cylinder", (x, 0.5 + row * 0.86, 0), (0.95, 6, 0.95), color, "concrete",
                             rot=(90, 0, 0)))
            k += 1
    kids.append(part("Chock", "box", (0, 0.12, -2.2), (3.4, 0.24, 0.3), "#8a6238", "wood"))
    kids.append(part("Chock2", "box", (0, 0.12, 2.2), (3.4, 0.24, 0.3), "#8a6238", "wood"))
    return solid(name, pos, yaw, (3.2, 2.6, 6.2), kids)


def scaffold_block(name, pos, yaw, height=9.0):
    """A building going up: a concrete shell with scaffolding poles and planks along its front."""
    w, d = 10.0, 8.0
    kids = [part("Shell", "box", (0, height / 2, 0), (w, height, d), "#b9b6ae", "concrete", [3, 3]),
            part("Openings", "box", (0, height / 2, d / 2 + 0.02), (w * 0.8, height * 0.75, 0.04), "#c9c5bb", "facade", [2, max(1, round(height * 0.75 / 6))])]
    for i in range(5):
        x = -w / 2 + i * w / 4
        kids.append(part("Pole%d" % i, "box", (x, height / 2 + 0.5, d / 2 + 1.2), (0.12, height + 1, 0.12), "#c8ccd0", "metal"))
    for j in range(3):
        y = 2.0 + j * (height - 2) / 2.5
        kids.append(part("Plank%d" % j, "box", (0, y, d / 2 + 1.2), (w + 0.4, 0.12, 1.1), "#a87b48", "wood", [6, 1]))
    kids.append(part("Brace", "box", (0, height / 2, d / 2 + 1.25), (0.1, height * 1.15, 0.1), "#c8ccd0", rot=(0, 0, 48)))
    kids.append(part("Net", "box", (w / 2 + 0.1, height / 2, 0), (0.05, height, d), "#3f7a3fbf", "metal", [2, 2], shadows=False))
    return solid(name, pos, yaw, (w + 0.6, height, d + 3.0), kids)


def container(name, pos, yaw, color):
    return solid(name, pos, yaw, (2.5, 2.6, 6.1), [
        part("Box", "box", (0, 1.3, 0), (2.45, 2.6, 6.0), color, "metal", [1, 3]),
        part("Doors", "box", (0, 1.3, -3.01), (2.3, 2.4, 0.04), "#3b3b3b")])


def tank(name, pos, yaw):
    return solid(name, pos, yaw, (3.6, 4.8, 3.6), [
        part("Drum", "cylinder", (0, 2.2, 0), (3.4, 4.4, 3.4), "#aab3b8", "metal", [3, 2]),
        part("Lid", "cylinder", (0, 4.45, 0), (3.0, 0.1, 3.0), "#7d858a"),
        part("Band", "cylinder", (0, 1.2, 0), (3.45, 0.35, 3.45), "#ffffff", "stripes", [6, 1])])


def barriers(name, pos, yaw):
    """A row of red and white road barriers."""
    kids = [part("Barrier%d" % i, "box", (0, 0.45, (i - 2) * 2.05), (0.6, 0.9, 2.0), "#d8342c" if i % 2 else "#f2f2f2")
            for i in range(5)]
    return solid(name, pos, yaw, (0.7, 0.9, 10.3), kids)


def light_tower(name, pos):
    return obj(name, pos=pos, children=[
        part("Mast", "cylinder", (0, 5, 0), (0.25, 10, 0.25), "#6d7277", shadows=False),
        part("Lamp", "box", (0, 10.2, 0), (1.8, 0.6, 0.4), "#fff6c8", emission=1.0, shadows=False),
        part("Foot", "box", (0, 0.3, 0), (1.4, 0.6, 1.4), "#f2b705")])


def tree(name, pos, kind, k):
    """Trees and bushes have no colliders: they stand outside the fence or at its foot."""
    s = 0.8 + 0.45 * ((k * 37) % 10) / 10
    if kind == "pine":
        return obj(name, pos=pos, children=[
            part("Trunk", "cylinder", (0, 1.2 * s, 0), (0.45 * s, 2.4 * s, 0.45 * s), "#6b4a2f", shadows=False),
            part("Crown", "cone", (0, 4.6 * s, 0), (3.4 * s, 6.5 * s, 3.4 * s), "#2f5e34", shadows=False)])
    if kind == "palm":
        return obj(name, pos=pos, children=[
            part("Trunk", "cylinder", (0, 3.0 * s, 0), (0.4 * s, 6 * s, 0.4 * s), "#8b6a45", shadows=False),
            part("Crown", "sphere", (0, 6.2 * s, 0), (4.2 * s, 1.1 * s, 4.2 * s), "#4f8a3a", shadows=False)])
    if kind == "bush":
        return obj(name, pos=pos, children=[
            part("Crown", "sphere", (0, 0.6 * s, 0), (2.6 * s, 1.6 * s, 2.2 * s), "#8a9450", shadows=False)])
    if kind == "planter":
        return obj(name, pos=pos, children=[
            part("Planter", "box", (0, 0.4, 0), (1.8, 0.8, 1.8), "#8f9294", "concrete", shadows=False),
            part("Crown", "sphere", (0, 2.4 * s, 0), (2.4 * s, 2.6 * s, 2.4 * s), "#4e8a3c", shadows=False)])
    return obj(name, pos=pos, children=[
        part("Trunk", "cylinder", (0, 1.3 * s, 0), (0.5 * s, 2.6 * s, 0.5 * s), "#6b4a2f", shadows=False),
        part("Crown", "sphere", (0, 3.8 * s, 0), (4.2 * s, 3.8 * s, 4.2 * s), "#3f7a36", shadows=False)])


def backdrop(kind):
    """Far shapes past the trees that give each site its skyline; the fog softens them."""
    out = []
    if kind in ("hills", "forest", "river"):
        col = "#5f8a52" if kind != "forest" else "#3f6a40"
        for i, (x, z, w, h) in enumerate(((-150, 170, 170, 45), (0, 215, 170, 60), (150, 170, 170, 50), (215, 20, 120, 40))):
            out.append(part("Hill%d" % i, "dome", (x, 0, z), (w, h, w * 0.6), col, shadows=False))
    if kind == "dunes":
        for i, (x, z, w, h) in enumerate(((-150, 170, 170, 26), (20, 200, 200, 34), (170, 140, 150, 24), (-200, 10, 130, 22))):
            out.append(part("Dune%d" % i, "dome", (x, 0, z), (w, h, w * 0.5), "#e2c48a", shadows=False))
    if kind in ("city", "port"):
        for i in range(14):
            a = -0.35 * math.pi + i * 0.7 * math.pi / 13
            r = 190 + (i * 29) % 40
            h = 18 + (i * 53) % 36
            out.append(part("Tower%d" % i, "box", (r * math.sin(a), h / 2, 40 + r * math.cos(a)), (18, h, 18),
                            ["#9aa3ad", "#b7b0a3", "#7f8b96", "#c4c8cc"][i % 4], "facade", [4, max(1, round(h / 6))], shadows=False))
    if kind == "port":
        for i, x in enumerate((-60, -20, 25)):
            out.append(obj("Crane%d" % i, pos=(x, 0, 125), children=[
                part("Leg", "box", (0, 17, 0), (2, 34, 2), "#d8342c"),
                part("Jib", "box", (0, 34, 8), (2, 2, 40), "#d8342c"),
                part("Cab", "box", (0, 31.5, 1.5), (3, 3, 3), "#f2f2f2")]))
        out.append(part("Sea", "plane", (0, 0.02, 150), (480, 1, 80), "#3d6f8f", "metal", [20, 4], shadows=False))
    if kind == "river":
        out.append(obj("River", pos=(0, 0.04, 112), scale=(480, 1, 26), comps=[
            mesh("plane", "#3f7fa8", "metal", tiling=[40, 2], shadows=False, emission=0.1),
            {"type": "TexturePan", "scrollSpeed": 0.05}]))
    return obj("Backdrop", children=out)


def fences(colour):
    """The yard's hoarding: one long panel per stretch with a gate on the south side
    where the road comes in."""
    x0, x1, z0, z1 = YARD
    runs = [("N", (x0, z1), (x1, z1)), ("E", (x1, z0), (x1, z1)), ("W", (x0, z0), (x0, z1)),
            ("SW", (x0, z0), (-6, z0)), ("SE", (6, z0), (x1, z0))]
    out = []
    for tag, a, b in runs:
        f = fence("Fence" + tag, a, b)
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        # Solid hoarding rather than see-through mesh: one opaque panel per stretch is far
        # cheaper to fill under software rendering.
        f["children"] = [obj("Panel", pos=(0, 1.0, 0), scale=(0.08, 2.0, length),
                             comps=[mesh("box", colour, "metal", tiling=[1, max(1, int(length / 3))], shadows=False)]),
                         obj("Rail", pos=(0, 2.05, 0), scale=(0.14, 0.12, length), comps=[mesh("box", "#f2b705", shadows=False)])]
        out.append(f)
    out.append(part("GateL", "box", (-6, 1.6, z0), (0.5, 3.2, 0.5), "#f2b705"))
    out.append(part("GateR", "box", (6, 1.6, z0), (0.5, 3.2, 0.5), "#f2b705"))
    # The gate is shut: a lowered boom over a low bar, so the land outside is out of reach.
    out.append(obj("Gate", pos=(0, 0, z0), comps=[box_collider((12, 1.6, 0.4), center=(0, 0.8, 0), layer="Scenery")], children=[
        part("Boom", "box", (0, 1.05, 0), (11.5, 0.22, 0.22), "#ffffff", "stripes", [8, 1]),
        part("Bar", "box", (0, 0.35, 0), (11.5, 0.5, 0.3), "#d8342c")]))
    return obj("Fences", children=out)


def roads(routes):
    """Tarmac along each way the vehicles must go. Each strip ends where its route does, and
    a round patch of plain tarmac covers every end, so where roads meet their kerb lines stop
    under the patch instead of crossing the other road."""
    out = []
    ends = []
    for i, (a, b) in enumerate(routes):
        dx, dz = b[0] - a[0], b[2] - a[2]
        length = math.hypot(dx, dz)
        if length < 1:
            continue
        yaw = math.degrees(math.atan2(dx, dz))
        out.append(part("Road%d" % i, "plane", ((a[0] + b[0]) / 2, 0.06 + 0.004 * i, (a[2] + b[2]) / 2), (ROAD_W, 1, length),
                        "#8a8a88", "road", [1, max(1, round(length / 8))], rot=(0, yaw, 0), shadows=False))
        for p in (a, b):
            if all(math.hypot(p[0] - q[0], p[2] - q[2]) > 0.5 for q in ends):
                ends.append(p)
    for k, p in enumerate(ends):
        # The road texture's mean asphalt times the strips' tint: the shader multiplies the
        # encoded texel by the encoded colour, so the product is of the encoded values.
        out.append(part("Joint%d" % k, "cylinder", (p[0], 0.1, p[2]), (ROAD_W, 0.004, ROAD_W), "#2a2a2c", shadows=False))
    return obj("Roads", children=out)


ROAD_W = 5.5


def road_cones(routes):
    out = []
    k = 0
    for a, b in routes:
        dx, dz = b[0] - a[0], b[2] - a[2]
        length = math.hypot(dx, dz)
        if length < 12:
            continue
        ux, uz = dx / length, dz / length
        t = 7.0
        while t < length - 6:
            side = 1 if k % 2 else -1
            p = (a[0] + ux * t + uz * 3.4 * side, 0.35, a[2] + uz * t - ux * 3.4 * side)
            out.append(part("Cone%d" % k, "cone", p, (0.45, 0.7, 0.45), "#ff6a00", shadows=False))
            k += 1
            t += 11.0
    return obj("Cones", children=out)


def dress(n, theme, avoid, routes):
    """Places the theme's props on free spots of the yard, clear of every road and work spot."""
    x0, x1, z0, z1 = YARD
    spots = [(x, 0, z) for z in range(int(z0) + 8, int(z1) - 4, 7) for x in range(int(x0) + 8, int(x1) - 4, 7)]
    used = []
    out = []
    colors = ["#2d6db5", "#c2462d", "#2f8a4c", "#e0a31f"]

    def clear(p, r):
        if any(seg_dist(p, a, b) < r + 5.0 for a, b in routes):
            return False
        if any(math.hypot(p[0] - q[0], p[2] - q[2]) < r + 7.0 for q in avoid + used):
            return False
        return x0 + r < p[0] < x1 - r and z0 + r < p[2] < z1 - r

    for i, kind in enumerate(theme["props"]):
        if kind == "lights":
            continue
        r = {"office": 4.5, "pipes": 3.5, "scaffold": 7.0, "container": 3.5, "tank": 2.5, "barriers": 5.5}[kind]
        # Props stand near the roads, where the player sees them, each level in its own order.
        near = sorted((p for p in spots if clear(p, r)),
                      key=lambda p: min(seg_dist(p, a, b) for a, b in routes) + ((p[0] * 7 + p[2] * 13 + n * 29) % 23))
        for p in near[:1]:
            # Lined up with the nearest road; offices and buildings turn their fronts to it.
            a, b = min(routes, key=lambda ab: seg_dist(p, ab[0], ab[1]))
            road_yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
            side = (b[0] - a[0]) * (p[2] - a[2]) - (b[2] - a[2]) * (p[0] - a[0])
            yaw = road_yaw if kind in ("pipes", "container", "barriers", "tank") else road_yaw + (90 if side > 0 else -90)
            name = "%s%d" % (kind.capitalize(), i)
            if kind == "office":
                out.append(site_office(name, p, yaw))
            elif kind == "pipes":
                out.append(pipe_stack(name, p, yaw, "#9aa0a4" if i % 2 else "#3e6fb0"))
            elif kind == "scaffold":
                out.append(scaffold_block(name, p, yaw, 8 + (i % 3) * 3))
            elif kind == "container":
                out.append(container(name, p, yaw, colors[(i + n) % 4]))
            elif kind == "tank":
                out.append(tank(name, p, yaw))
            else:
                out.append(barriers(name, p, yaw))
            used.append(p)
    # Floodlights at the yard's corners.
    for j, (x, z) in enumerate(((x0 + 3, z0 + 3), (x1 - 3, z0 + 3), (x0 + 3, z1 - 3), (x1 - 3, z1 - 3))):
        out.append(light_tower("Floodlight%d" % j, (x, 0, z)))
    # Trees (or bushes, palms, planters) round the outside of the fence.
    trees = []
    k = 0
    for x in range(int(x0) - 6, int(x1) + 8, 19):
        for z in (z0 - 7 - (k % 3) * 2, z1 + 7 + (k % 2) * 3):
            if theme["backdrop"] == "river" and z > z1:
                continue
            if abs(x) < 12 and z < z0:
                continue  # the gate road
            trees.append(tree("Tree%d" % k, (x + (k * 7) % 4, 0, z), theme["trees"], k))
            k += 1
    for z in range(int(z0) + 4, int(z1), 22):
        for x in (x0 - 7 - (k % 2) * 3, x1 + 7 + (k % 3) * 2):
            trees.append(tree("Tree%d" % k, (x, 0, z + (k * 5) % 4), theme["trees"], k))
            k += 1
    return obj("Scenery", children=out), obj("Trees", children=trees)


def count_renderers(o, top=True):
    """Renderers drawn at once: an inactive object (a destination not yet reached) counts only
    as the one destination shown at a time."""
    if not top and o.get("active") is False:
        return 0
    n = sum(1 for c in o.get("components", []) if c.get("type") == "MeshRenderer")
    return n + sum(count_renderers(c, False) for c in o.get("children", []))


def truck_at(pos, yaw, marker=False):
    """marker: the delivery point is the level's last destination marker, reached by the truck."""
    t = {"prefab": "truck", "position": list(pos), "rotation": [0, yaw, 0]}
    if marker:
        t["components"] = [{"type": "playerCOl"}]
    return t


def bed_center(truck_pos, yaw):
    a = math.radians(yaw)
    return (truck_pos[0] - 1.1 * math.sin(a), 0, truck_pos[2] - 1.1 * math.cos(a))


LEVELS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels")


def level(n):
    """Builds Level-n from assets/levels/level_n.json, where every placement is written out."""
    with open(os.path.join(LEVELS_DIR, "level_%d.json" % n)) as f:
        spec = json.load(f)
    L = spec["layout"]
    at = lambda p: (p[0], 0, p[1])
    spawn = (0, 0.05, 0)
    kids = []
    dests = []
    piles = [at(p["at"]) for p in L["piles"]]
    steps = spec["steps"]
    avoid = [spawn] + piles + [at(s["at"]) for s in steps]
    kids.append(pile(L["piles"][0]["kind"], piles[0]))
    if L["piles"][0]["kind"] == "bricks":
        kids.append(brick_bars(piles[0]))
    truck = "truck" in L
    if "dropArea" in L:
        drop = at(L["dropArea"]["at"])
        kids.append(drop_area(drop, L["dropArea"]["size"]))
        avoid.append(drop)
    if truck:
        tpos, tyaw = at(L["truck"]["at"]), L["truck"]["yaw"]
        kids.append(truck_at(tpos, tyaw, marker=spec["parts"] == 1))
        avoid.append(tpos)
    for p, q in zip(L["piles"][1:], piles[1:]):
        kids.append(pile(p["kind"], q))
        if p["kind"] == "bricks":
            kids.append(brick_bars(q))
    part = 0
    for i, s in enumerate(steps):
        name = "D%d" % i
        spot = (at(s["at"]), s.get("yaw", 0))
        if s["task"] == "deliver":
            dests.append(delivery_destination(name, at(s["at"])))
            part += 1
        elif s["task"] == "pick":
            dests.append(dig_destination(name, spot, piles[part], L["piles"][part]["kind"], "the pile"))
        elif truck:
            # The second load goes into the truck where it waits, on the delivery point.
            bed = bed_center(tpos if part == 0 else at(steps[2]["at"]), tyaw)
            dests.append(dig_destination(name, spot, bed, "bed", "the truck", "#f0a020"))
        else:
            dests.append(dig_destination(name, spot, drop, "drop%g" % L["dropArea"]["size"], "the drop area"))
    for i, hp in enumerate(L["pits"]):
        kids.append(hazard("Hazard%d" % i, at(hp["at"]), (hp["size"], 2, hp["size"])))
    kids.insert(1, obj("SpawnPoint", pos=spawn, rot=(0, L["spawn"]["yaw"], 0)))
    kids.append(obj("Destinations", children=dests))
    theme = THEMES[L["theme"]]
    gate = (0, 0, YARD[2])
    routes = [(at(a), at(b)) for a, b in L["roads"]]
    kids.append(ground(theme))
    kids.append(roads([(gate, spawn)] + routes))
    kids.append(road_cones(routes))
    kids.append(fences(theme["fence"]))
    hazards = [c["position"] for c in kids if c.get("tag") == "env"]
    # The gameplay scene's decorative heaps (SandSet, BrickSet) stand at these spots.
    heaps = [(-40, 0, 60), (45, 0, 70), (-55, 0, -10), (60, 0, 10)]
    props, trees = dress(L["dressingSeed"], theme, avoid + hazards + heaps + [gate], [(gate, spawn)] + routes)
    kids += [props, trees, backdrop(theme["backdrop"])]
    lvl = obj("Level-%d" % n, active=False, children=kids)
    # Software rendering still has to hold 60 frames a second.
    if os.environ.get("EXC_PREFAB_STATS"):
        print(n, [(c.get("name", c.get("prefab")), count_renderers(c)) for c in kids])
    shown = count_renderers(lvl) + count_renderers(dests[0])
    assert shown <= 300, "level %d draws %d renderers" % (n, shown)
    return lvl


def rig():
    return obj("ExcavatorRig", children=[
        obj("gameScenario", comps=[{"type": "DriveInput"}, {"type": "keyboardControls"}, {"type": "DesktopDriveKeys"}]),
        obj("rigid_bike", comps=[{"type": "BrakeRelay"}]),
        obj("pickdropmp3", comps=[{"type": "AudioSource", "clip": "pickdrop", "volume": 0.9}]),
        obj("MachineSounds", comps=[{"type": "MachineSounds"}]),
        obj("CraneControls", comps=[{"type": "craneControls"}]),
        # The excavator's place on the site while the truck drives.
        {"name": "StandIn", "components": [{"type": "ParkedStandIn", "standIn": "~/StandIn/ParkedCrane"}],
         "children": [{"prefab": "excavator_parked"}]},
        obj("star", pos=(0, 4, 0), comps=[{"type": "ParticleSystem", "unscaledTime": True, "burst": 40, "duration": 0.5, "lifetime": 1.2, "speed": 5,
                                           "size": 0.3, "gravity": -3, "color": "#fff27a", "endColor": "#ff9a1f00"}]),
    ])


def write(name, o):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        # Compact: the game reads these at every level start, and whitespace was half the bytes.
        json.dump(o, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("excavator", excavator())
    write("excavator_parked", parked_excavator())
    for k in range(len(LIVERIES)):
        write("excavator_show_%d" % k, showroom_excavator(k))
    write("truck", truck())
    write("truck_still", still_truck())
    write("gameplay_rig", rig())
    for n in range(1, 9):
        lvl = level(n)
        write("level_%d" % n, lvl)
        if os.environ.get("EXC_PREFAB_STATS"):
            print("level %d: %d renderers" % (n, count_renderers(lvl)))
