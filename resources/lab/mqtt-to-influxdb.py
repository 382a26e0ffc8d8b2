#!/usr/bin/python3
# Feeds InfluxDB 1.x the readings that ampelio-cli publishes, through its HTTP write interface.
# It reads what mosquitto_sub prints with -F '%t %p' (the topic, a space, the message):
#   mosquitto_sub -h localhost -t 'lab/+/reading' -q 1 -c -i lab-influxdb -F '%t %p' |
#       python3 mqtt-to-influxdb.py http://localhost:8086 lab
# One point a reading: measurement "reading", tagged with the bench (the topic without its
# "/reading") and the unit, at the reading's own time in milliseconds. A repeat that QoS 1
# brings has the same tags and time, so it overwrites its point instead of adding one.
import datetime
import json
import sys
import urllib.parse
import urllib.request


def tag(text):
    return text.replace(",", r"\,").replace("=", r"\=").replace(" ", r"\ ")


url, database = sys.argv[1], sys.argv[2]
write = url + "/write?" + urllib.parse.urlencode({"db": database, "precision": "ms"})
for line in sys.stdin:
    topic, _, message = line.rstrip("\n").partition(" ")
    try:
        reading = json.loads(message)
    except ValueError:
        print("not a reading on", topic, file=sys.stderr)
        continue
    if reading["value"] is None:  # an overload: a reading, but no number to store
        continue
    tags = "bench=" + tag(topic.rsplit("/", 1)[0])
    if reading["unit"]:
        tags += ",unit=" + tag(reading["unit"])
    time = datetime.datetime.fromisoformat(reading["time"])
    point = 'reading,%s value=%r,seq=%di,run="%s" %d' % (
        tags, float(reading["value"]), reading["seq"], reading["run"],
        round(time.timestamp() * 1000))
    urllib.request.urlopen(write, data=point.encode()).close()
