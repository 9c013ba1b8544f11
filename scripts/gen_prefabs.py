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


def mesh(mesh_name, color, texture=None, tiling=None, shadows=True, enabled=None):
    m = {"color": color}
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
BOOM_LEN, BOOM_ELEV = 4.8, 18.0
STICK_LEN, STICK_BEND = 2.6, 115.0


def arm():
    e = math.radians(BOOM_ELEV)
    boom_tip = (0, BOOM_LEN * math.sin(e), BOOM_LEN * math.cos(e))
    s = math.radians(BOOM_ELEV - STICK_BEND)
    stick_vec = (0, STICK_LEN * math.sin(s), STICK_LEN * math.cos(s))
    stick_tip = tuple(b + v for b, v in zip(boom_tip, stick_vec))
    boom_mid = tuple(v / 2 for v in boom_tip)
    stick_mid = tuple(b + v / 2 for b, v in zip(boom_tip, stick_vec))

    bricks_load = obj("BricksLoad", pos=(0, 0.3, 0), active=False, children=[
        obj("Brick%d" % i, pos=(-0.3 + 0.3 * (i % 3), 0.1 * (i // 3), 0.15 * (i % 2)),
            scale=(0.28, 0.14, 0.5), comps=[mesh("box", "#b5462f", "brick")]) for i in range(6)])
    bucket = obj("Bucket", pos=(0, -0.55, 0.25), comps=[
        # The bucket sees what it works on and the ground (a load tipped onto the
        # ground is a wrong tip), never the dig zones or the vehicles.
        box_collider((1.4, 1.1, 1.3), layer="Bucket", trigger=True, mask=["Pile", "DropArea", "TruckBed", "Ground"]),
        {"type": "hookController"},
        {"type": "bricksController", "bricks": "~/ArmMount/ToolBase/BaseFrame/MiddleMount/toolMiddle/BoomFrame/TopMount/tooltop/BucketFrame/Bucket/BricksLoad"},
    ], children=[
        obj("BucketShell", scale=(1.2, 0.7, 1.0), comps=[mesh("box", "#c99a06")]),
        obj("BucketTeeth", pos=(0, -0.4, 0.45), scale=(1.2, 0.12, 0.2), comps=[mesh("box", STEEL)]),
        obj("level1Mat", pos=(0, 0.38, 0), scale=(1.05, 0.3, 0.85),
            comps=[mesh("sphere", "#d9b26a", "sand", enabled=False)]),
        bricks_load,
    ])
    top = obj("TopMount", pos=stick_tip, rot=(0, 90, 0), children=[
        obj("tooltop", children=[obj("BucketFrame", rot=(0, 270, 0), children=[bucket])])])
    boom_frame = obj("BoomFrame", rot=(270, 0, 90), children=[
        obj("Boom", pos=boom_mid, rot=(-BOOM_ELEV, 0, 0), scale=(0.45, 0.5, BOOM_LEN + 0.3), comps=[mesh("box", YELLOW)]),
        obj("Stick", pos=stick_mid, rot=(STICK_BEND - BOOM_ELEV, 0, 0), scale=(0.35, 0.4, STICK_LEN + 0.2), comps=[mesh("box", YELLOW)]),
        obj("BoomRam", pos=(0, boom_tip[1] * 0.35, boom_tip[2] * 0.2), rot=(-BOOM_ELEV - 15, 0, 0), scale=(0.18, 0.18, 2.4),
            comps=[mesh("cylinder", STEEL)]),
        top,
    ])
    middle = obj("MiddleMount", rot=(0, 0, 90), children=[obj("toolMiddle", children=[boom_frame])])
    base = obj("ToolBase", children=[obj("BaseFrame", rot=(90, 0, 0), children=[
        obj("SwingHub", scale=(0.9, 0.3, 0.9), comps=[mesh("cylinder", DARK)]),
        middle,
    ])])
    return obj("ArmMount", pos=(0.55, 1.9, 1.2), children=[base]), stick_tip


def excavator():
    arm_mount, _ = arm()
    tracks = [obj("Track" + side, pos=(x, 0.45, 0), scale=(0.6, 0.9, 4.4),
                  comps=[mesh("box", DARK, "tracks", tiling=[1, 4]), {"type": "spining", "scrollSpeed": 0.3}])
              for side, x in (("Left", -1.15), ("Right", 1.15))]
    return obj("Crane", tag="Player", comps=[
        {"type": "VehicleController", "kind": "Tracked", "topSpeed": 8, "reverseSpeed": 4, "acceleration": 8,
         "turnRate": 70, "brakeDeceleration": 14},
        {"type": "Rigidbody", "mass": 2000, "freezeRotationXZ": True, "centerOfMass": [0, 0.6, 0]},
        box_collider((2.8, 1.5, 4.2), center=(0, 0.75, 0), layer="Vehicle"),  # resting on its tracks
        {"type": "playerCOl"},
        {"type": "dropPlayer"},
    ], children=tracks + [
        obj("Body", pos=(0, 1.25, -0.2), scale=(2.4, 0.8, 3.4), comps=[mesh("box", YELLOW)]),
        obj("Cab", pos=(-0.6, 2.25, 0.35), scale=(1.1, 1.2, 1.3), comps=[mesh("box", YELLOW)]),
        obj("CabGlass", pos=(-0.6, 2.35, 1.01), scale=(0.95, 0.8, 0.02), comps=[mesh("box", "#3a5a78")]),
        obj("Counterweight", pos=(0, 1.55, -1.75), scale=(2.3, 0.7, 0.8), comps=[mesh("box", "#d19c04")]),
        obj("Exhaust", pos=(0.8, 2.1, -1.2), scale=(0.12, 0.8, 0.12), comps=[mesh("cylinder", DARK)]),
        arm_mount,
        # What the arm camera follows: behind and to the right of the boom, so the bucket,
        # the stick and whatever lies ahead read side by side instead of stacked.
        obj("ArmView", pos=(0, 0, 3.5), rot=(0, -50, 0)),
        # The driving camera looks on from a little to the right so the boom reads as a
        # diagonal past the cab rather than a post standing up from it.
        obj("DriveView", pos=(0, 0, 2.0), rot=(0, -18, 0)),
    ])


# ---- truck ---------------------------------------------------------------------------
def truck():
    wheels = []
    for i, z in enumerate((2.0, -0.9, -2.2)):
        for side, x in (("L", -1.25), ("R", 1.25)):
            wheels.append(obj("Wheel%s%d" % (side, i), pos=(x, 0.5, z), rot=(0, 0, 90), scale=(1.0, 0.4, 1.0),
                              comps=[mesh("cylinder", DARK, "tracks"), {"type": "spining", "scrollSpeed": 0.6}]))
    return obj("Truck", tag="Player", comps=[
        {"type": "VehicleController", "kind": "Wheeled", "topSpeed": 14, "reverseSpeed": 5, "acceleration": 7,
         "turnRate": 50, "brakeDeceleration": 14},
        {"type": "Rigidbody", "mass": 3000, "freezeRotationXZ": True, "centerOfMass": [0, 0.7, 0]},
        box_collider((2.6, 1.8, 6.4), center=(0, 0.9, 0), layer="Vehicle"),  # resting on its wheels
        {"type": "truckController"},
    ], children=wheels + [
        obj("Chassis", pos=(0, 0.8, 0), scale=(2.3, 0.35, 6.2), comps=[mesh("box", DARK)]),
        obj("Cab", pos=(0, 1.8, 2.3), scale=(2.4, 1.7, 1.6), comps=[mesh("box", "#d8342c")]),
        obj("Windscreen", pos=(0, 2.2, 3.11), scale=(2.1, 0.7, 0.02), comps=[mesh("box", "#3a5a78")]),
        obj("BedFloor", pos=(0, 1.1, -1.1), scale=(2.5, 0.2, 4.0), comps=[mesh("box", STEEL)]),
        obj("BedWallL", pos=(-1.2, 1.6, -1.1), scale=(0.1, 0.9, 4.0), comps=[mesh("box", "#9a9fa4")]),
        obj("BedWallR", pos=(1.2, 1.6, -1.1), scale=(0.1, 0.9, 4.0), comps=[mesh("box", "#9a9fa4")]),
        obj("BedWallBack", pos=(0, 1.6, -3.05), scale=(2.5, 0.9, 0.1), comps=[mesh("box", "#9a9fa4")]),
        obj("LoadingArea", tag="TruckLoadingArea", pos=(0, 2.1, -1.1), comps=[
                box_collider((2.6, 1.8, 4.2), layer="TruckBed", trigger=True, mask=["Bucket"]),
        ]),
        # Rides on the truck, so it needs no follow logic; the level's own cameras
        # (higher depth) win while they are active.
        obj("TruckCamera", pos=(0, 6.5, -12), rot=(18, 0, 0), comps=[
            {"type": "Camera", "depth": -5, "fieldOfView": 60, "farClip": 600},
        ]),
    ])


# ---- levels --------------------------------------------------------------------------
# Reach of the arm from the excavator's centre when the bucket works at ground
# height straight ahead; the autoplay tests check it against the real arm.
REACH = 5.8


def ground(color, texture="ground"):
    return obj("Ground", pos=(0, -0.5, 0), comps=[
        box_collider((240, 1, 240), layer="Ground"),
    ], children=[obj("GroundMesh", pos=(0, 0.5, 0), scale=(240, 1, 240),
                     comps=[mesh("plane", color, texture, tiling=[40, 40], shadows=False)])])


def pile(kind, pos, name=None):
    if kind == "sand":
        return obj(name or "SandPile", tag="sand", pos=pos, comps=[
            box_collider((3.2, 1.4, 3.2), center=(0, 0.7, 0), layer="Pile", shape="Cylinder"),
        ], children=[obj("SandMound", pos=(0, 0.0, 0), scale=(3.4, 2.8, 3.4), comps=[mesh("sphere", "#d9b26a", "sand")])])
    return obj(name or "BrickPile", tag="bricks", pos=pos, comps=[
        box_collider((3.0, 1.2, 2.2), center=(0, 0.6, 0), layer="Pile"),
    ], children=[obj("Pallet", pos=(0, 0.1, 0), scale=(3.0, 0.2, 2.2), comps=[mesh("box", "#8a6238")]),
                 obj("Stack", pos=(0, 0.7, 0), scale=(2.6, 1.0, 1.8), comps=[mesh("box", "#b5462f", "brick")])])


def brick_bars(center, n=6):
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        p = (center[0] + 3.6 * math.cos(a), 0.4, center[2] + 3.6 * math.sin(a))
        out.append(obj("BrickBar%d" % i, tag="brickBar", pos=p, rot=(0, math.degrees(a), 0), scale=(0.5, 0.8, 1.2),
                       comps=[mesh("box", "#b5462f", "brick")]))
    return obj("BrickBars", children=out)


def beacon(color):
    return obj("Beacon", pos=(0, 0.2, 0), comps=[
        {"type": "ParticleSystem", "playOnAwake": True, "loop": True, "rate": 18, "lifetime": 1.4, "speed": 2.5,
         "size": 0.3, "color": color, "endColor": "#ffffff00"},
    ], children=[obj("Ring", scale=(4, 0.05, 4), comps=[mesh("ring", color, shadows=False)])])


def dig_destination(name, spot, color="#31c46c"):
    """A work spot: the excavator stops here and the arm reaches the target ahead of it.
    The zone is longer across than along the approach so it never reaches the target's truck."""
    pos, yaw = spot
    return obj(name, pos=pos, rot=(0, yaw, 0), active=False, comps=[{"type": "MinimapMarker", "color": color}], children=[
        beacon(color),
        obj("Zone", comps=[box_collider((8, 4, 6), center=(0, 2, 0), layer="Zone", trigger=True, mask=["Vehicle"]),
                           {"type": "checkingStatus"}]),
    ])


def delivery_destination(name, spot, color="#2f8cff"):
    """Where the truck delivers; the trigger is the destination marker itself."""
    return obj(name, tag="destination", pos=spot, active=False, comps=[
        {"type": "MinimapMarker", "color": color},
        box_collider((8, 4, 8), center=(0, 2, 0), layer="Destination", trigger=True, mask=["Vehicle"]),
    ], children=[beacon(color)])


def drop_area(pos):
    return obj("DropArea", tag="bounds", pos=pos, comps=[
        box_collider((4.5, 3, 4.5), center=(0, 1.5, 0), layer="DropArea", trigger=True, mask=["Bucket"]),
    ], children=[obj("Pad", pos=(0, 0.03, 0), scale=(4.5, 0.06, 4.5), comps=[mesh("box", "#e0d35a", shadows=False)])])


def hazard(name, pos, size):
    return obj(name, tag="env", pos=pos, comps=[
        box_collider(size, center=(0, size[1] / 2, 0), layer="Hazard", trigger=True, mask=["Vehicle"]),
    ], children=[obj("Pit", pos=(0, 0.02, 0), scale=(size[0], 0.04, size[2]), comps=[mesh("box", "#3b2a1e", shadows=False)]),
                 obj("ConeA", pos=(-size[0] / 2, 0.4, -size[2] / 2), scale=(0.4, 0.8, 0.4), comps=[mesh("cone", "#ff6a00")]),
                 obj("ConeB", pos=(size[0] / 2, 0.4, size[2] / 2), scale=(0.4, 0.8, 0.4), comps=[mesh("cone", "#ff6a00")])])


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


def work(target, approach_from, reach=REACH):
    """The work spot in front of `target`, coming from `approach_from`."""
    dx, dz = target[0] - approach_from[0], target[2] - approach_from[2]
    d = math.hypot(dx, dz)
    return (target[0] - dx / d * reach, 0, target[2] - dz / d * reach), math.degrees(math.atan2(dx, dz))


def truck_at(pos, yaw):
    return {"prefab": "truck", "position": list(pos), "rotation": [0, yaw, 0]}


def bed_center(truck_pos, yaw):
    a = math.radians(yaw)
    return (truck_pos[0] - 1.1 * math.sin(a), 0, truck_pos[2] - 1.1 * math.cos(a))


SITES = [  # ground colour per level
    "#8c7a5b", "#7f8a5a", "#9b8462", "#86765c", "#7c7f6a", "#a08a66", "#8a7d66", "#77705d"]


def level(n):
    spawn = (0, 0.05, 0)
    kids = []
    dests = []
    avoid = [spawn]
    sand_first = n in (1, 3, 5, 6, 8)
    load = "sand" if sand_first else "bricks"
    # Sites turn by level so no two look alike.
    turn = [0, 20, -25, 35, -15, 30, -30, 10][n - 1]

    def rot(p):
        a = math.radians(turn)
        return (p[0] * math.cos(a) + p[2] * math.sin(a), p[1], -p[0] * math.sin(a) + p[2] * math.cos(a))

    pile_pos = rot((0, 0, 24 + n))
    kids.append(pile(load, pile_pos))
    spot0 = work(pile_pos, spawn)
    routes = [(spawn, spot0[0])]
    dests.append(dig_destination("D0", spot0))
    avoid += [pile_pos, spot0[0]]
    if load == "bricks":
        kids.append(brick_bars(pile_pos))

    if n in (1, 2):
        drop = rot((16, 0, 22)) if n == 1 else rot((-16, 0, 22))
        spot1 = work(drop, spot0[0])
        kids.append(drop_area(drop))
        routes.append((spot0[0], spot1[0]))
        dests.append(dig_destination("D1", spot1))
        avoid += [drop, spot1[0]]
    else:
        side = 1 if n % 2 else -1
        tpos = rot((side * 17, 0, 26))
        yaw = turn
        bed = bed_center(tpos, yaw)
        spot1 = work(bed, spot0[0])
        kids.append(truck_at(tpos, yaw))
        routes.append((spot0[0], spot1[0]))
        dests.append(dig_destination("D1", spot1, "#f0a020"))
        deliver = rot((side * 17, 0, 66))
        dests.append(delivery_destination("D2", deliver))
        avoid += [tpos, spot1[0], deliver]
        if n in (5, 8):
            pile2 = rot((-side * 14, 0, 48))
            kids.append(pile("bricks", pile2))
            kids.append(brick_bars(pile2))
            spot3 = work(pile2, spawn)
            dests.append(dig_destination("D3", spot3))
            # The truck waits inside the delivery point; the second load goes to it there.
            bed2 = bed_center(deliver, yaw)
            spot4 = work(bed2, spot3[0])
            dests.append(dig_destination("D4", spot4, "#f0a020"))
            avoid += [pile2, spot3[0], spot4[0]]
        routes.append((tpos, deliver))
        if n in (5, 8):
            routes += [(spawn, spot3[0]), (spot3[0], spot4[0])]
        if n >= 5:
            # Hazards beside the roads: keep to the track.
            for i, (hx, hz) in enumerate(((side * 10, 42), (side * 8, 8), (side * 26, 50), (-side * 22, 20))):
                hp = rot((hx, 0, hz))
                clear = min(seg_dist(hp, a, b) for a, b in routes)
                assert clear > 5.5, "level %d hazard %d is %.1f m from a road" % (n, i, clear)
                kids.append(hazard("Hazard%d" % i, hp, (3.5, 2, 3.5)))
    kids.insert(1, obj("SpawnPoint", pos=spawn, rot=(0, turn, 0)))
    kids.append(obj("Destinations", children=dests))
    kids.append(ground(SITES[n - 1]))
    kids.append(obj("Fences", children=[
        fence("FenceN", (-70, 80), (70, 80)), fence("FenceS", (-70, -30), (70, -30)),
        fence("FenceE", (70, -30), (70, 80)), fence("FenceW", (-70, -30), (-70, 80))]))
    kids.append(scenery(n, avoid, routes))
    return obj("Level-%d" % n, active=False, children=kids)


def rig():
    return obj("ExcavatorRig", children=[
        obj("gameScenario", comps=[{"type": "DriveInput"}, {"type": "keyboardControls"}, {"type": "DesktopDriveKeys"}]),
        obj("rigid_bike", comps=[{"type": "BrakeRelay"}]),
        obj("pickdropmp3", comps=[{"type": "AudioSource", "clip": "pickdrop", "volume": 0.9}]),
        obj("CraneControls", comps=[{"type": "craneControls"}]),
        obj("star", pos=(0, 4, 0), comps=[{"type": "ParticleSystem", "burst": 40, "duration": 0.5, "lifetime": 1.2, "speed": 5,
                                           "size": 0.3, "gravity": -3, "color": "#fff27a", "endColor": "#ff9a1f00"}]),
    ])


def write(name, o):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(o, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("excavator", excavator())
    write("truck", truck())
    write("gameplay_rig", rig())
    for n in range(1, 9):
        write("level_%d" % n, level(n))
