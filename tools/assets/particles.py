"""Particle emitters as property lists: the pick-up sparkle and the death burst."""

import plistlib

FILES = ["xiaoshi01.plist", "baoza01.plist"]


def emitter(**over):
    d = {
        "configName": "",
        "emitterType": 0,
        "maxParticles": 30,
        "duration": 0.15,
        "particleLifespan": 0.4,
        "particleLifespanVariance": 0.1,
        "angle": 90.0,
        "angleVariance": 180.0,
        "speed": 120.0,
        "speedVariance": 40.0,
        "gravityx": 0.0,
        "gravityy": 0.0,
        "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0,
        "tangentialAccelVariance": 0.0,
        "startParticleSize": 14.0,
        "startParticleSizeVariance": 4.0,
        "finishParticleSize": 3.0,
        "finishParticleSizeVariance": 1.0,
        "rotationStart": 0.0,
        "rotationStartVariance": 0.0,
        "rotationEnd": 0.0,
        "rotationEndVariance": 0.0,
        "sourcePositionVariancex": 6.0,
        "sourcePositionVariancey": 6.0,
        "maxRadius": 0.0,
        "maxRadiusVariance": 0.0,
        "minRadius": 0.0,
        "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0,
        "textureFileName": "xiaoshi01.png",
        "blendFuncSource": 770,
        "blendFuncDestination": 1,
    }
    for part, rgba in (("start", (1.0, 1.0, 1.0, 1.0)), ("finish", (1.0, 1.0, 1.0, 0.0))):
        for ch, v in zip(("Red", "Green", "Blue", "Alpha"), rgba):
            d[f"{part}Color{ch}"] = v
            d[f"{part}Color{ch}Variance"] = 0.0
    d.update(over)
    return d


def make(out):
    sparkle = emitter(configName="xiaoshi01")
    burst = emitter(configName="baoza01", maxParticles=80, duration=0.2, particleLifespan=0.8,
                    particleLifespanVariance=0.2, speed=250.0, speedVariance=70.0,
                    gravityy=-260.0, startParticleSize=26.0, startParticleSizeVariance=8.0,
                    finishParticleSize=6.0, finishParticleSizeVariance=2.0,
                    sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
                    startColorAlphaVariance=0.1, textureFileName="baoza01.png",
                    blendFuncDestination=771)
    for name, d in (("xiaoshi01", sparkle), ("baoza01", burst)):
        (out / f"{name}.plist").write_bytes(plistlib.dumps(d, fmt=plistlib.FMT_XML,
                                                           sort_keys=True))


def validate(out):
    bad = []
    for name in FILES:
        d = plistlib.loads((out / name).read_bytes())
        if not (out / d["textureFileName"]).is_file() or d["emitterType"] != 0:
            bad.append(f"{name}: texture or emitter type wrong")
    return bad
