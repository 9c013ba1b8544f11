#!/usr/bin/env python3
"""Writes the level site prefabs from the level files (assets/levels/*.json).

Every placement is written in the level files; this script dresses each site (ground,
roads, piles, markers, triggers, pits, truck, scenery) as scene data. The machines (the
excavator, its stand-in and showroom models, the truck, the rig) are data files of their own
in assets/prefabs/, with the reason for each tuning number beside it.
"""
import json
import math
import os

import sys

# The build runs this into its own folder (see CMakeLists.txt); nothing it writes is kept in git.
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "generated", "prefabs")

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


# ---- levels --------------------------------------------------------------------------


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


# The beacon's symbol, so a work spot and a delivery read apart without their colours: a cone
# pointing down (dig here) or a crate (bring the load here).
BEACON_SYMBOLS = {
    "dig": dict(mesh_name="cone", rot=(180, 0, 0), scale=(1.6, 1.8, 1.6)),
    "delivery": dict(mesh_name="box", rot=(0, 45, 0), scale=(1.4, 1.4, 1.4)),
}


def beacon(color, symbol, size=6.0):
    """A marker that reads from across the site: a glowing ring, corner posts, a tall
    see-through beam and the symbol of its kind above the ring."""
    h = size / 2
    sym = BEACON_SYMBOLS[symbol]
    posts = [obj("Post%d" % i, pos=(x * h, 0.7, z * h), scale=(0.22, 1.8, 0.22),
                 comps=[mesh("cylinder", color, shadows=False, emission=0.9)])
             for i, (x, z) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    return obj("Beacon", pos=(0, 0.2, 0), comps=[
        {"type": "ParticleSystem", "playOnAwake": True, "loop": True, "rate": 18, "lifetime": 1.4, "speed": 2.5,
         "size": 0.3, "color": color, "endColor": "#ffffff00"},
    ], children=[obj("Ring", scale=(size, 0.05, size), comps=[mesh("ring", color, shadows=False, emission=1.0)]),
                 obj("Beam", pos=(0, 9, 0), scale=(0.7, 18, 0.7), comps=[mesh("cylinder", color + "60", shadows=False, emission=0.7)]),
                 obj("Symbol", pos=(0, 6.5, 0), rot=sym["rot"], scale=sym["scale"],
                     comps=[mesh(sym["mesh_name"], color, shadows=False, emission=0.8)]),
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
        beacon(color, "dig"),
        stop_mark(color),
        zone,
    ])


def delivery_destination(name, spot, color="#2f8cff"):
    """Where the truck delivers; the trigger is the destination marker itself."""
    return obj(name, tag="destination", pos=spot, active=False, comps=[
        {"type": "MinimapMarker", "color": color},
        box_collider((8, 4, 8), center=(0, 2, 0), layer="Destination", trigger=True, mask=["Vehicle"]),
    ], children=[beacon(color, "delivery")])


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


def write(name, o):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        # Compact: the game reads these at every level start, and whitespace was half the bytes.
        json.dump(o, f, separators=(",", ":"))
        f.write("\n")


# The machines live in assets/prefabs/ as data; outputs an older build wrote for them would
# shadow those files (generated prefabs are looked up first), so they are removed.
MACHINES = ["excavator", "excavator_parked", "truck", "truck_still", "gameplay_rig"] + ["excavator_show_%d" % k for k in range(4)]


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name in MACHINES:
        stale = os.path.join(OUT, name + ".json")
        if os.path.exists(stale):
            os.remove(stale)
    for n in range(1, 9):
        lvl = level(n)
        write("level_%d" % n, lvl)
        if os.environ.get("EXC_PREFAB_STATS"):
            print("level %d: %d renderers" % (n, count_renderers(lvl)))
