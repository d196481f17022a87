#!/usr/bin/env python3
"""Writes the campaign's later levels, the build list and the level and price tables.

Levels 1 to 6 are drawn by hand; the later ones are tables below. Each new level is level 1 with its
enemy and building areas refilled, so whatever level 1 places for the arena (camera, light, ground,
walls, soldier, portal, UI, music) every level places too. The output is ordinary content: run
`grenadier check-content` after it. Run from anywhere: `scripts/make-levels.py`.
"""
import copy
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parent.parent / "content"
HAND_MADE = 6

# One letter per enemy kind; X is a veteran firing the grenadier's explosive rounds.
KINDS = {"R": "Enemy Rifleman", "V": "Enemy Veteran", "G": "Enemy Grenadier", "X": "Enemy Veteran"}
EXPLOSIVE_RIFLE = {
    "Model/Hips/Spine/Arm.R/Hand.R/Weapon Slot/Rifle:EnemyWeapon": {
        "bulletPrefab": "templates/Enemy Bullet Explosive"}}
# Cover after an enemy's spot: w a wall in front of it, h a hut around it, b both. The wall stands
# far enough in front that a bomb lobbed at the enemy clears its top even when the enemy's seeded
# start step takes it towards the wall; nearer, bombs burst on the wall's top instead.
WALL_FRONT = -3
COVER = {"": [], "w": ["Cover Wall"], "h": ["Hut"], "b": ["Hut", "Cover Wall"]}

# A level is a list of "<kind><x>,<z>[cover]" entries; the soldier starts at z -26, the portal at 28.
# In the order the balance report measured them, easiest first (`grenadier sim --report`): one enemy
# more in the back rows, which all fire at a soldier standing to throw, weighs more than any swap of kinds.
LEVELS = [
    "G-14,-8h V14,-8h V-5,2w V5,4w G-12,14 R10,16h V0,24",               # 7
    "G-14,-8h R14,-6w V-6,2w R6,4w V-12,14w G12,14h R0,24",              # 8
    "V-14,-8h V14,-8h G-6,2w G6,2w X-12,14 X12,14w V-4,22w V4,24",       # 9
    "V-14,-8h X14,-8h V-5,2w G5,4w V-12,14h X12,14w G-4,22w V4,24 X0,28",# 10
    "V-14,-8h G14,-8h G-5,2w X5,2w V-12,14w V12,14w G0,22w X0,27",       # 11
    "G-14,-8h V14,-6w X0,4w R-12,12h V12,12h V-6,20w X6,22 V0,27",       # 12
    "G-14,-8h R14,-8h V-5,2w V5,4w G-12,14h R12,14 V-4,22w V4,24",       # 13
    "V-14,-8h G14,-8h G-6,2w V6,2w R-12,14 X12,14w G-4,22w V4,24",       # 14
    "R-14,-10w V14,-8h G-6,0w V6,2w R-12,12h G12,14w V-4,22 R6,24",      # 15
    "G-14,-8h X14,-8h G-6,2w X6,2w X-12,14 G12,14h V-4,22w X4,24 X0,28", # 16
    "V-14,-8h X14,-8h V-5,2w G5,4w V-12,14h V12,14 G-4,22w X4,24 R0,28", # 17
    "V-14,-8h G14,-8h G-6,2w V6,2w R-12,14 X12,14w G-4,22w R4,24w V0,28",# 18
    "V-14,-8h G14,-8h G-5,2w R5,4w R-12,14 V12,14h G-4,22 V4,24",        # 19
    "G-14,-8h R14,-8h V-5,2w V5,4w G-12,14h R12,14 V-4,22w V4,24 R0,28", # 20
]


def parse_entry(entry):
    kind, rest = entry[0], entry[1:]
    spot = rest.rstrip("whb")
    x, z = (int(v) for v in spot.split(","))
    return kind, x, z, rest[len(spot):]


def enemy_object(kind, x, z):
    placed = {"template": KINDS[kind], "position": [x, 0, z], "rotation": [0, 180, 0]}
    if kind == "X":
        placed["overrides"] = copy.deepcopy(EXPLOSIVE_RIFLE)
    return placed


def cover_objects(cover, x, z):
    placed = []
    for template in COVER[cover]:
        front = WALL_FRONT if template == "Cover Wall" else 0
        placed.append({"template": template, "position": [x, 0, z + front], "rotation": [0, 0, 0]})
    return placed


def area(scene, area_id):
    manager = next(o for o in scene["objects"] if o.get("id") == "manager")
    return next(c for c in manager["children"] if c.get("id") == area_id)


def make_level(arena, description):
    scene = copy.deepcopy(arena)
    enemies, buildings = [], []
    for entry in description.split():
        kind, x, z, cover = parse_entry(entry)
        enemies.append(enemy_object(kind, x, z))
        buildings.extend(cover_objects(cover, x, z))
    area(scene, "enemies")["children"] = enemies
    area(scene, "buildings")["children"] = buildings
    return scene


def extend_prices(levels, count):
    """Keeps the hand-set entries and goes on with their last step, about what a later level earns."""
    out = copy.deepcopy(levels[:HAND_MADE])
    step = out[-1]["coin"] - out[-2]["coin"]
    while len(out) < count:
        out.append({"data": out[-1]["data"], "coin": out[-1]["coin"] + step})
    return out


def write_json(path, document, indent=2):
    path.write_text(json.dumps(document, indent=indent, ensure_ascii=False) + "\n", encoding="utf-8")


def main():
    arena = json.loads((CONTENT / "scenes" / "SC Level 1.json").read_text(encoding="utf-8"))
    names = [f"SC Level {n}" for n in range(1, HAND_MADE + len(LEVELS) + 1)]
    for number, description in enumerate(LEVELS, start=HAND_MADE + 1):
        write_json(CONTENT / "scenes" / f"SC Level {number}.json", make_level(arena, description), indent=1)

    build_path = CONTENT / "build.json"
    build = json.loads(build_path.read_text(encoding="utf-8"))
    others = [s for s in build["scenes"] if s != "SC Start" and not s.startswith("SC Level ")]
    build["scenes"] = ["SC Start"] + names + others
    write_json(build_path, build)

    data_path = CONTENT / "data" / "GlobalData.json"
    data = json.loads(data_path.read_text(encoding="utf-8"))
    data["levelDatas"] = [{"sceneName": name} for name in names]
    for skill in data["skillDatas"]:
        skill["skillLevelDatas"] = extend_prices(skill["skillLevelDatas"], len(names))
    write_json(data_path, data)


if __name__ == "__main__":
    main()
