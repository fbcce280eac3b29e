"""Makes every committed art, font, particle, sound, data and layout file under res/.

One module per kind of asset; each has make(out), writing its files into the folder out,
and most have validate(out), returning what breaks the game's expectations of them.
cli.py runs them (tools/make_assets.py is the command), check.py compares a fresh build
with res/ by content.
"""
